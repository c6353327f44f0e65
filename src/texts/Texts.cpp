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
    {TextId::ApplicationTitle, "Vel Setup - Подключение к электронной записи"},
    {TextId::WindowCaption, "Мастер подключения к медицинскому серверу ZEMTA "},
    {TextId::AdminWarning,
     "ВНИМАНИЕ! Убедитесь, что программа запущена с правами администратора. Иначе, перезапустите программу указав "
     "необходимые права"},
    {TextId::Copyright, "ООО «Велмед Софт», г. Тверь, 2026"},
    {TextId::StartButton, "Начать установку"},
    {TextId::CheckTitle, "Проверка и подготовка системы к установке программы"},
    {TextId::OldServiceSearchLabel, "Поиск старой версии программы"},
    {TextId::CurrentServiceSearchLabel, "Поиск запущенной программы VelServer"},
    {TextId::OldServiceFoundLabel, "Найдена старая версия"},
    {TextId::CurrentServiceFoundLabel, "Найдена установленная служба"},
    {TextId::OldServiceNotFoundLabel, "   Не найдено  "},
    {TextId::CurrentServiceNotFoundLabel, "  Не найдено  "},
    {TextId::NextButton, "Далее >"},
    {TextId::BackButton, "< Назад"},
    {TextId::RemoveServiceButton, "Удалить"},
    {TextId::RecheckButton, "Перепроверить"},
    {TextId::ConnectionTitle, "Настройка и проверка подключения к сети интернет"},
    {TextId::ClientCodeLabel, "Код клиента"},
    {TextId::PasswordLabel, "Пароль"},
    {TextId::ProxyAddressLabel, "IP прокси"},
    {TextId::ProxyLoginLabel, "Логин"},
    {TextId::ProxyPasswordLabel, "Пароль"},
    {TextId::ProxyPortLabel, "Порт"},
    {TextId::ProxyHint,
     "Если вы не знаете настройки Proxy - спросите вашего администратора или попробуйте оставить поля не заполненными"},
    {TextId::SupportHint, "Код клиента и пароль выдает техподдержка «Велмед Софт» по телефону 8 (4822) 55-31-70"},
    {TextId::CheckConnectionButton, "Проверить подключение"},
    {TextId::InstallTitle, "Загрузка и установка программ для электронной записи"},
    {TextId::ChooseInstallFolderButtonName, "Выбрать папку для установки"},
    {TextId::InstallFolderLabel, "Путь для установки программы"},
    {TextId::ChooseFrontDeskFolderButtonName, "Выбрать папку программы регистратуры"},
    {TextId::FrontDeskFolderLabel, "Путь к каталогу с программой регистратура"},
    {TextId::DriverLabel, "Установить FoxPRO ODBC драйвер"},
    {TextId::InstallButton, "Установить"},
    {TextId::ProgressLabel, "Ход установки"},
    {TextId::ProgressStatusBlank, "-"},
    {TextId::OpenControlPanelButton, "Открыть панель управления"},
    {TextId::ChooserTitle, "Выбор папки"},
    {TextId::ChooserCloseButton, "X"},
    {TextId::ChooserCloseButtonName, "Закрыть"},
    {TextId::DriveListName, "Диск"},
    {TextId::ChooserSelectButton, "Выбрать"},
    {TextId::NewFolderMenuItem, "Добавить папку"},
    {TextId::NewFolderTitle, "Название папки"},
    {TextId::CannotCreateFolderBox, "Не удается создать папку"},
    {TextId::PressAction, "Нажать"},
    {TextId::InputBoxOkButton, "OK"},
    {TextId::InputBoxCancelButton, "Cancel"},
    {TextId::InvalidPicture, "Invalid picture: {1}"},
    {TextId::NoMemoryForPicture, "Not enough memory for a picture"},

    // --- The installation's steps (install, settings, web). ---
    {TextId::NoRegistryAccessBox,
     "Внимание, нет доступа к реесту\rНеобходимо запустить программу с администраторскими правами"},
    {TextId::LoginAccepted, "Подключение к серверу ZEMTA прошло успешно!"},
    {TextId::LoginNoAnswer, "Ошибка подключения к интернет. Проверьте настройки"},
    {TextId::LoginRefused, "Ошибка авторизации, проверьте код клиента и пароль"},
    {TextId::InstallFolderNotFound, "Не удается найти каталог для установки программы ({1})"},
    {TextId::FrontDeskFolderNotFound, "Не удается найти каталог с программой регистратуры ({1})"},
    {TextId::InstallFolderNotOnDrive,
     "Каталог для установки программы нужно указать полным путем на диске этого компьютера, например {2} (указан {1})"},
    {TextId::InstallFolderUnusableName,
     "Каталог для установки программы ({1}): имя каталога не может оканчиваться точкой или пробелом и содержать "
     "знаки < > : \" | ? *. Укажите отдельный каталог для программы, например {2}"},
    {TextId::InstallFolderIsSystemFolder,
     "Каталог {1} - это корень диска, системный каталог или папка пользователей, и программу в него установить "
     "нельзя. Укажите отдельный каталог для программы, например {2}"},
    {TextId::InstallFolderHoldsFrontDesk,
     "Каталог для установки программы ({1}) - это каталог программы регистратуры или каталог, в котором она лежит. "
     "Укажите отдельный каталог для программы, например {2}"},
    {TextId::InstallFolderNotOurs,
     "Каталог для установки программы ({1}) не пуст, и в нем нет прежней установки программы: файлы другой "
     "программы в нем менять нельзя. Укажите отдельный каталог для программы, например {2}"},
    {TextId::InstallFolderIsLink,
     "Каталог для установки программы ({1}) - это ссылка на другое место (junction, символическая ссылка или точка "
     "подключения). Укажите обычный каталог"},
    {TextId::InstallFolderLevelIsLink,
     "Каталог для установки программы ({1}): каталог {2} - это ссылка на другое место (junction, символическая "
     "ссылка или точка подключения). Укажите обычный каталог"},
    {TextId::InstallFolderForeignOwner,
     "Каталог {1} принадлежит учетной записи {2}, а не SYSTEM или Администраторам: она может изменить его права в "
     "любой момент. Удалите этот каталог или выберите другой каталог для установки программы"},
    {TextId::UnknownAccount, "неизвестной"},
    {TextId::CannotMakeInstallFolder, "Не удается создать каталог для установки программы ({1}): {2}"},
    {TextId::CannotProtectInstallFolder,
     "Не удается защитить каталог для установки программы ({1}) от изменения другими пользователями: {2}"},
    {TextId::DownloadProgramStatus, "Загрузка программы {1}"},
    {TextId::DownloadDriverStatus, "Загрузка FoxPRO ODBC драйвера"},
    {TextId::DownloadProgramFailed, "Ошибка загрузки программы {1}, попробуйте установить еще раз"},
    {TextId::DownloadDriverFailed, "Ошибка загрузки ODBC драйвера, попробуйте установить еще раз"},
    {TextId::NoRoomOnDisk, "на диске недостаточно места: нужно {1} байт, свободно {2} байт"},
    {TextId::AnswerTooShortForProgram, "ответ сервера слишком короток для программы"},
    {TextId::ProgramFileBusy, "файл {1} занят другой программой: закройте её и повторите установку"},
    {TextId::CannotReplaceProgramFile, "не удаётся заменить {1} ({2}): файл занят или нет прав"},
    {TextId::ShortcutNotMade, "ярлык не создан: {1}"},
    {TextId::CannotSaveUninstaller, "Не удалось сохранить программу удаления в каталоге установки: {1}"},
    {TextId::CannotRecordInstalledProgram,
     "Не удалось создать запись в списке установленных программ (нет доступа к реестру)"},
    {TextId::LeftoverRemoved, "удалён временный файл прерванной установки {1}"},
    {TextId::LeftoverBusy, "временный файл прерванной установки {1} занят другой программой и оставлен"},
    {TextId::ServiceScriptPathNotInCodePage,
     "Невозможно записать сценарий установки службы: в пути к каталогу для установки ({1}) есть символы, которых "
     "нет в кодовой странице командной строки ({2}). Выберите каталог, в имени которого нет таких символов"},
    {TextId::DesktopFolderNotFound, "Не удается найти папку рабочего стола: {1}"},
    {TextId::ShortcutComment, "Запись через интернет"},
    {TextId::OleError, "OLE error {1}"},
    {TextId::InterfaceNotSupported, "Interface not supported"},
    {TextId::ShellLinkNotCreated, "{1}, ClassID: {2}"},
    {TextId::PackageOverCeiling, "Пакет больше допустимого размера ({1}): загрузка прервана"},
    {TextId::SizeInGigabytes, "{1} ГБ"},
    {TextId::SizeInMegabytes, "{1} МБ"},
    {TextId::SizeInBytes, "{1} байт"},
    {TextId::ConnectionClosed, "Connection Closed Gracefully."},
    {TextId::ReadTimeout, "Read Timeout"},
    {TextId::MaxLineExceeded, "Max line length exceeded."},
    {TextId::RestMismatch, "The rest of the body does not match its range."},
    {TextId::BodyOverLimit, "The body of the answer exceeds the limit of {1} bytes."},
    {TextId::HeaderOverLimit, "The header section of the answer exceeds the limit of {1} bytes."},
    {TextId::InvalidChunkSize, "Invalid chunk size in the answer."},
    {TextId::UnsupportedTransferEncoding, "Unsupported Transfer-Encoding in the answer."},
    {TextId::InvalidContentLength, "Invalid Content-Length in the answer."},
    {TextId::InvalidChunkedFraming, "Invalid chunked framing in the answer."},
    {TextId::InvalidAnswer, "Invalid answer from the server: {1}"},
    {TextId::NotAnInteger, "'{1}' is not a valid integer value"},
    {TextId::NotAProxyPort, "'{1}' is not a valid proxy port (0 to 65535)"},
    {TextId::UnsupportedUrl, "Unsupported URL (only http:// is handled): {1}"},
    {TextId::InvalidUrlPort, "Invalid port in URL: {1}"},
    {TextId::NoUrlHost, "No host in URL: {1}"},
    {TextId::InvalidUrlHost, "Invalid host in URL: {1}"},
    {TextId::SocketError, "Socket Error # {1}"},
    {TextId::SocketErrorWithText, "Socket Error # {1}\r\n{2}"},
    {TextId::WsaInterruptedSystemCall, "Interrupted system call."},
    {TextId::WsaBadFileNumber, "Bad file number."},
    {TextId::WsaPermissionDenied, "Permission denied."},
    {TextId::WsaBadAddress, "Bad address."},
    {TextId::WsaInvalidArgument, "Invalid argument."},
    {TextId::WsaTooManyOpenFiles, "Too many open files."},
    {TextId::WsaOperationWouldBlock, "Operation would block."},
    {TextId::WsaOperationNowInProgress, "Operation now in progress."},
    {TextId::WsaOperationAlreadyInProgress, "Operation already in progress."},
    {TextId::WsaSocketOperationOnNonSocket, "Socket operation on non-socket."},
    {TextId::WsaDestinationAddressRequired, "Destination address required."},
    {TextId::WsaMessageTooLong, "Message too long."},
    {TextId::WsaProtocolWrongTypeForSocket, "Protocol wrong type for socket."},
    {TextId::WsaBadProtocolOption, "Bad protocol option."},
    {TextId::WsaProtocolNotSupported, "Protocol not supported."},
    {TextId::WsaSocketTypeNotSupported, "Socket type not supported."},
    {TextId::WsaOperationNotSupportedOnSocket, "Operation not supported on socket."},
    {TextId::WsaProtocolFamilyNotSupported, "Protocol family not supported."},
    {TextId::WsaAddressFamilyNotSupported, "Address family not supported by protocol family."},
    {TextId::WsaAddressAlreadyInUse, "Address already in use."},
    {TextId::WsaCannotAssignRequestedAddress, "Cannot assign requested address."},
    {TextId::WsaNetworkIsDown, "Network is down."},
    {TextId::WsaNetworkIsUnreachable, "Network is unreachable."},
    {TextId::WsaNetDroppedConnectionOrReset, "Net dropped connection or reset."},
    {TextId::WsaSoftwareCausedConnectionAbort, "Software caused connection abort."},
    {TextId::WsaConnectionResetByPeer, "Connection reset by peer."},
    {TextId::WsaNoBufferSpaceAvailable, "No buffer space available."},
    {TextId::WsaSocketIsAlreadyConnected, "Socket is already connected."},
    {TextId::WsaSocketIsNotConnected, "Socket is not connected."},
    {TextId::WsaSocketShutDown, "Cannot send or receive after socket is closed."},
    {TextId::WsaTooManyReferences, "Too many references, can't splice."},
    {TextId::WsaConnectionTimedOut, "Connection timed out."},
    {TextId::WsaConnectionRefused, "Connection refused."},
    {TextId::WsaTooManyLevelsOfSymbolicLinks, "Too many levels of symbolic links."},
    {TextId::WsaFileNameTooLong, "File name too long."},
    {TextId::WsaHostIsDown, "Host is down."},
    {TextId::WsaNoRouteToHost, "No route to host."},
    {TextId::WsaDirectoryNotEmpty, "Directory not empty."},
    {TextId::WsaTooManyProcesses, "Too many processes."},
    {TextId::WsaNetworkSubsystemIsUnavailable, "Network subsystem is unavailable."},
    {TextId::WsaWindowsSocketsVersionOutOfRange, "Windows Sockets version out of range."},
    {TextId::WsaWindowsSocketsNotInitialised, "Windows Sockets not initialised."},
    {TextId::WsaGracefulShutdownInProgress, "Graceful shutdown in progress."},
    {TextId::WsaClassTypeNotFound, "Class type not found."},
    {TextId::WsaHostNotFound, "Host not found."},
    {TextId::WsaNonAuthoritativeHostNotFound, "Non-authoritative host not found."},
    {TextId::WsaNonRecoverableError, "This is a non-recoverable error."},
    {TextId::WsaNoDataRecord, "Valid name, no data record of requested type."},

    // --- The system's messages (system). ---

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
