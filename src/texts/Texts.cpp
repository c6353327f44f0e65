// The texts of the language we ship, one row per id in the order of TextId.

#include "texts/Texts.h"

#include <cstddef>

namespace vel {
namespace {

struct TextRow {
    TextId id;
    std::string_view text;
};

constexpr TextRow kTexts[] = {
    // --- The wizard's pages and boxes (main, ui). ---
    {TextId::WelcomeTitle, "Добро пожаловать  в мастер подключения электронной записи к врачу"},

    // --- The installation's steps (install, settings, web). ---

    // --- The system's messages (system). ---
    {TextId::SystemErrorUnnamed, "System error"},
    {TextId::LinkedFileRefused, "файл - ссылка на другой файл: {1}"},
    {TextId::FileWithOtherNamesRefused, "у файла есть другие имена (жесткие ссылки): {1}"},
    {TextId::ForeignOwnedFileRefused, "файл принадлежит другой учетной записи, а не SYSTEM или Администраторам: {1}"},
    {TextId::TextFileTooLarge, "файл больше 1 МБ: {1}"},
    {TextId::StandardInputUnreadable, "стандартный ввод не читается: {1}"},
    {TextId::StandardInputTooLarge, "на стандартном вводе больше 1 МБ"},
    {TextId::EventNotWritten, "Журнал событий Windows: событие не записано: {1}"},
    {TextId::EventSourceNotOpened, "Журнал событий Windows: источник «{1}» не открывается: {2}"},
    {TextId::NamespaceBoundaryNotCreated,
     "не удаётся создать границу пространства имён (проверка, не запущена ли другая копия программы): {1}"},
    {TextId::NamespaceBoundaryNotSet,
     "не удаётся задать границу пространства имён (проверка, не запущена ли другая копия программы): {1}"},
    {TextId::NamespaceNotCreated,
     "не удаётся создать пространство имён (проверка, не запущена ли другая копия программы): {1}"},
    {TextId::NamespaceNotOpened,
     "не удаётся открыть пространство имён (проверка, не запущена ли другая копия программы): {1}"},
    {TextId::NamespaceNeitherCreatedNorOpened,
     "не удаётся создать или открыть пространство имён (проверка, не запущена ли другая копия программы): {1}"},
    {TextId::SingleInstanceCheckFailed, "не удаётся проверить, не запущена ли другая копия программы: {1}"},

    // --- end of the wizard's texts ---

    // --- The unattended runs, their log, the usage text, the package and the entry point. ---
    {TextId::HiddenMessage, "(текст скрыт: в нём был пароль)"},

    // --- end of the unattended runs' texts ---
};

constexpr bool InOrderOfTheIds() {
    constexpr std::size_t count = sizeof(kTexts) / sizeof(kTexts[0]);
    if (count != static_cast<std::size_t>(TextId::Count)) return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (static_cast<std::size_t>(kTexts[i].id) != i || kTexts[i].text.empty()) return false;
    }
    return true;
}
static_assert(InOrderOfTheIds(), "kTexts must give every TextId one non-empty text, in the order of the ids");

}  // namespace

std::string_view Text(TextId id) {
    const auto index = static_cast<std::size_t>(id);
    return index < static_cast<std::size_t>(TextId::Count) ? kTexts[index].text : std::string_view{};
}

std::string Text(TextId id, std::initializer_list<std::string_view> parts) { return FillParts(Text(id), parts); }

std::string FillParts(std::string_view text, std::initializer_list<std::string_view> parts) {
    std::string filled;
    filled.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{' && i + 2 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9' && text[i + 2] == '}') {
            const auto part = static_cast<std::size_t>(text[i + 1] - '1');
            if (part < parts.size()) {
                filled += *(parts.begin() + part);
                i += 2;
                continue;
            }
        }
        filled += text[i];
    }
    return filled;
}

}  // namespace vel
