#include "unattended/RunEvent.h"

#include <algorithm>
#include <array>

namespace vel::unattended {
namespace {

struct Outcome {
    ExitCode code;
    unsigned long id;
    EventLevel level;
    std::string_view text;
};

// One event id per exit code; consoles filter on the id. Never renumber, as the exit codes.
constexpr std::array<Outcome, 17> kOutcomes{{
    {ExitCode::Done, 1000, EventLevel::Information, "выполнено"},
    {ExitCode::Unexpected, 1001, EventLevel::Error, "непредвиденная ошибка"},
    {ExitCode::BadSwitches, 1002, EventLevel::Error, "ключи, файл ответов, каталог регистратуры или каталог установки не приняты"},
    {ExitCode::NoRegistryAccess, 1003, EventLevel::Error, "нет доступа к разделу настроек в реестре"},
    {ExitCode::ServiceFound, 1004, EventLevel::Error, "найдена старая или текущая служба, или её не удалось удалить"},
    {ExitCode::NoConnection, 1005, EventLevel::Error, "нет подключения к сервису (сеть или прокси)"},
    {ExitCode::LoginRefused, 1006, EventLevel::Error, "сервис не принял код клиента или пароль"},
    {ExitCode::PackageFailed, 1007, EventLevel::Error, "пакет не загружен или не сохранён"},
    {ExitCode::ScriptFailed, 1008, EventLevel::Error, "не выполнен шаг установки службы"},
    {ExitCode::ShortcutFailed, 1009, EventLevel::Error, "не созданы ярлык или запись в списке программ"},
    {ExitCode::UninstallIncomplete, 1010, EventLevel::Error, "удалено не всё"},
    {ExitCode::Cancelled, 1011, EventLevel::Warning, "удаление отменено пользователем"},
    {ExitCode::AnotherInstallation, 1012, EventLevel::Warning, "идёт другая установка, повторите позже"},
    {ExitCode::RestartStarted, 1013, EventLevel::Warning, "выполнено; установщик драйвера начал перезагрузку"},
    {ExitCode::RestartNeeded, 1014, EventLevel::Warning, "выполнено; для драйвера нужна перезагрузка"},
    {ExitCode::PackageNotRemoved, 1015, EventLevel::Error, "установка принадлежит пакету Windows Installer, и он не удалён"},
    {ExitCode::DeadlinePassed, 1016, EventLevel::Error, "установка не уложилась в отведённое время (/deadline)"},
}};

std::string_view KindText(RunKind kind) {
    switch (kind) {
    case RunKind::Install: return "установка";
    case RunKind::Uninstall: return "удаление";
    case RunKind::Refused: return "запуск с ключами";
    }
    return "запуск с ключами";
}

}  // namespace

RunEvent RunEventOf(ExitCode code, RunKind kind, std::string_view logPath) {
    const auto found = std::find_if(kOutcomes.begin(), kOutcomes.end(), [&](const Outcome& o) { return o.code == code; });
    // A code of no row is a failure of no known kind: the unexpected one's event, its own code.
    const Outcome& outcome = found != kOutcomes.end() ? *found : kOutcomes[1];
    RunEvent event{outcome.id, outcome.level, {}};
    event.text = "Vel Setup, " + std::string(KindText(kind)) + ": " + std::string(outcome.text) + " (код завершения " +
                 std::to_string(static_cast<int>(code)) + "). " +
                 (logPath.empty() ? std::string("Журнал не записан.") : "Журнал: " + std::string(logPath));
    return event;
}

}  // namespace vel::unattended
