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
    {TextId::ServiceScriptNotStarted,
     "Не удается запустить сценарий установки службы {1}: {2}. Служба VelService не установлена: запустите этот "
     "файл от имени администратора"},
    {TextId::ClientNotStarted,
     "Программа {1} не запущена. Запустите её ярлыком «{2}» на рабочем столе или из каталога установки"},

    // --- The installation's steps (install, settings, web). ---
    {TextId::NoRegistryAccessBox,
     "Внимание, нет доступа к реесту\rНеобходимо запустить программу с администраторскими правами"},
    {TextId::LoginAccepted, "Подключение к серверу ZEMTA прошло успешно!"},
    {TextId::LoginNoResponse, "Ошибка подключения к интернет. Проверьте настройки"},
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
    {TextId::ResponseTooShortForProgram, "ответ сервера слишком короток для программы"},
    {TextId::ProgramFileBusy, "файл {1} занят другой программой: закройте её и повторите установку"},
    {TextId::CannotReplaceProgramFile, "не удаётся заменить {1} ({2}): файл занят или нет прав"},
    {TextId::ShortcutNotMade, "ярлык {1} не создан: {2}"},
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
    {TextId::InvalidResponse, "Invalid answer from the server: {1}"},
    {TextId::NotAnInteger, "'{1}' is not a valid integer value"},
    {TextId::NotAProxyPort, "'{1}' is not a valid proxy port (0 to 65535)"},
    {TextId::UnsupportedUrl, "Unsupported URL (only http:// and https:// are handled): {1}"},
    {TextId::InvalidUrlPort, "Invalid port in URL: {1}"},
    {TextId::NoUrlHost, "No host in URL: {1}"},
    {TextId::InvalidUrlHost, "Invalid host in URL: {1}"},
    {TextId::SocketError, "Socket Error # {1}"},
    {TextId::SocketErrorWithText, "Socket Error # {1}\r\n{2}"},
    {TextId::InstallFolderHeldByAnotherProgram,
     "Каталог {1} открыт другой программой, которая может его переименовать или удалить, и программу в него "
     "установить сейчас нельзя. Закройте эту программу и повторите установку или выберите другой каталог"},
    {TextId::InstallFolderWithoutAccessLists,
     "Каталог для установки программы ({1}) лежит на диске без прав доступа (FAT32 или exFAT): защитить программу "
     "от изменения другими пользователями там нельзя. Укажите каталог на диске NTFS, например {2}"},
    {TextId::PackageUnsigned, "пакет не подписан"},
    {TextId::PackageOtherSigner, "пакет подписан другим сертификатом (отпечаток {1})"},
    {TextId::PackageSignatureBroken, "подпись пакета недействительна (код {1})"},
    {TextId::TlsFailed, "Не удалось установить защищённое соединение (TLS) с {1}: {2}"},
    {TextId::TlsNotAvailable, "защищённые соединения в этой системе недоступны ({1})"},
    {TextId::TlsHandshakeFailed, "сервер и система не договорились о соединении ({1})"},
    {TextId::TlsTimedOut, "сервер не ответил за отведённое время"},
    {TextId::TlsClosedInHandshake, "сервер закрыл соединение, не договорившись о нём"},
    {TextId::TlsNoCertificate, "сервер не предъявил сертификат"},
    {TextId::TlsOldProtocol, "сервер не поддерживает TLS 1.2 или новее"},
    {TextId::TlsUntrustedRoot, "сертификат сервера выдан центром сертификации, которому этот компьютер не доверяет"},
    {TextId::TlsOtherHost, "сертификат сервера выдан для другого узла"},
    {TextId::TlsCertificateExpired, "срок действия сертификата сервера истёк или ещё не начался"},
    {TextId::TlsCertificateRevoked, "сертификат сервера отозван"},
    {TextId::TlsCertificateNotForServers, "сертификат сервера выдан не для проверки подлинности сервера"},
    {TextId::TlsCertificateRefused, "система не приняла сертификат сервера ({1})"},
    {TextId::TlsBrokenRecord, "Защищённое соединение с {1} нарушено: {2}"},
    {TextId::TunnelRefused, "Прокси-сервер не открыл соединение с {1}: {2}"},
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
    {TextId::ShortcutBlockedOnDesktop,
     "ярлык {1} не создан: запись на рабочий стол запрещена. Если включён «Контролируемый доступ к папкам» "
     "Защитника Windows, разрешите в нём velsetup.exe или создайте ярлык на vel_client.exe вручную"},
    {TextId::ServiceStopTimedOut, "служба {1} не остановилась за {2} с"},
    {TextId::ServiceDependentsRunning,
     "служба {1} не остановлена: от неё зависят работающие службы {2}. Остановите их и повторите"},
    {TextId::ServiceMarkedForDeletion,
     "служба {1} помечена для удаления, но её держит открытой другая программа (например, окно «Службы»): "
     "закройте её или перезагрузите компьютер, и служба будет удалена"},
    {TextId::ServiceManagerRefused, "служба {1}: {2}"},
    {TextId::FrontDeskDriveNotFound,
     "Не удается найти каталог с программой регистратуры ({1}): диска {2} нет у программы, запущенной с правами "
     "администратора (сетевые диски подключаются для каждой учетной записи отдельно). Укажите сетевой путь к "
     "каталогу в виде \\\\сервер\\папка"},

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
    {TextId::RegistryValueWrongType, "Invalid data type for '{1}'"},
    {TextId::RegistryValueNotRead, "Failed to get data for '{1}'"},
    {TextId::RegistryValueNotWritten, "Failed to set data for '{1}'"},
    {TextId::FileNotFound, "File not found"},
    {TextId::InvalidFileName, "Invalid filename"},
    {TextId::TooManyOpenFiles, "Too many open files"},
    {TextId::FileAccessDenied, "File access denied"},
    {TextId::IoErrorNumbered, "I/O error {1}"},
    {TextId::WrittenFileGone,
     "файл {1} исчез сразу после записи (удалён антивирусом?): добавьте каталог в исключения антивируса и "
     "повторите установку"},
    {TextId::DigestFailed, "контрольная сумма SHA-256 не считается (код {1})"},

    // --- end of the wizard's texts ---

    // --- The unattended runs, their log, the usage text, the package and the entry point. ---
    {TextId::HiddenMessage, "(текст скрыт: в нём был пароль)"},
    // The switches, the answers file and the list of switches.
    {TextId::UsageText,
     "velsetup.exe без ключей - мастер подключения.\r\n\r\n"
     "Установка без участия пользователя:\r\n"
     "{1} (по умолчанию {2})\r\n\r\n"
     "Проверка перед установкой: те же ключи и /check - ответы, реестр, службы, подключение, каталоги,\r\n"
     "место на диске и загрузка пакетов; на компьютере ничего не меняется, код завершения тот же,\r\n"
     "что дала бы установка.\r\n\r\n"
     "Удаление: velsetup.exe /uninstall [/silent] [/log=ФАЙЛ]\r\n\r\n"
     "Файл /config: раздел [velsetup], ключи без косой черты (code=10001).\r\n"
     "Журнал по умолчанию: %TEMP%\\velsetup.log, от имени SYSTEM %SystemRoot%\\Logs\\Vel Setup\\velsetup.log;\r\n"
     "журнал установщика драйвера velsetup-driver.log рядом с ним.\r\n"
     "Итог запуска: HKLM\\Software\\VelServer (32 бита), setup_exit_code, setup_run_time, setup_version.\r\n\r\n"
     "Коды завершения: 0 - готово, 1 - непредвиденная ошибка, 2 - ключи или папки,\r\n"
     "3 - нет доступа к реестру, 4 - найдена служба, 5 - нет подключения,\r\n"
     "6 - неверный код клиента или пароль, 7 - ошибка загрузки, 8 - ошибка установки службы,\r\n"
     "9 - ярлык или запись в списке программ, 10 - удалено не всё,\r\n"
     "12 - установку пакета Windows Installer не удалось удалить через msiexec /x,\r\n"
     "1460 - установка не уложилась в /deadline, 1602 - удаление отменено, 1618 - идёт другая установка,\r\n"
     "1641 - установщик драйвера начал перезагрузку, 3010 - нужна перезагрузка для драйвера."},
    {TextId::PlaceholderFile, "ФАЙЛ"},
    {TextId::PlaceholderFolder, "ПАПКА"},
    {TextId::PlaceholderMinutes, "МИНУТЫ"},
    {TextId::PlaceholderCode, "КОД"},
    {TextId::PlaceholderPassword, "ПАРОЛЬ"},
    {TextId::PlaceholderYesNo, "yes|no"},
    {TextId::PlaceholderAddress, "АДРЕС"},
    {TextId::PlaceholderPort, "ПОРТ"},
    {TextId::PlaceholderLogin, "ЛОГИН"},
    {TextId::PlaceholderAnyValue, "…"},
    {TextId::LabelledProblem, "{1}: {2}"},
    {TextId::SwitchLabel, "Ключ /{1}"},
    {TextId::ArgumentLabel, "Аргумент {1}"},
    {TextId::ConfigLineLabel, "Строка {1}"},
    {TextId::ConfigKeyLabel, "{1}, ключ {2}"},
    {TextId::SwitchWantsYesOrNo, "нужно yes или no"},
    {TextId::SwitchPortOutOfRange, "порт должен быть числом от 1 до 65535"},
    {TextId::SwitchFolderHasQuote,
     "в пути есть кавычка; если путь в кавычках, не ставьте обратную косую черту перед закрывающей кавычкой"},
    {TextId::SwitchFolderHasBadCharacters,
     "в пути есть недопустимые символы (< > | * ?, управляющие символы или «:» не после буквы диска)"},
    {TextId::SwitchFolderNotFullPath, "нужен полный путь к папке, например C:\\velserver"},
    {TextId::SwitchDeadlineOutOfRange, "нужно число минут от 1 до {1}"},
    {TextId::SwitchGivenTwice, "указан дважды"},
    {TextId::SwitchProxyAddressMalformed,
     "адрес прокси пишется без пробелов и косых черт: имя или IP-адрес, например 192.168.0.10"},
    {TextId::SwitchNoValue, "нет значения"},
    {TextId::SwitchNoValueWanted, "нет значения (нужно /{1}={2})"},
    {TextId::SwitchStrayArgument,
     "непонятный аргумент командной строки (ключи начинаются с «/»; значение с пробелами "
     "пишется в двойных кавычках вместе с ключом: \"/password=a b\")"},
    {TextId::SwitchTakesNoValue, "пишется без значения"},
    {TextId::SwitchUnknown, "неизвестный ключ командной строки (список ключей: velsetup.exe /?)"},
    {TextId::SwitchOnlyWithSilent, "действует только вместе с /silent"},
    {TextId::SwitchNotWithDriverAfter, "не применяется вместе с /driverafter"},
    {TextId::SwitchNotWithUninstall, "не применяется при удалении (/uninstall)"},
    {TextId::ConfigSectionUnclosed, "раздел без закрывающей скобки «]»"},
    {TextId::ConfigSectionUnknown, "неизвестный раздел (нужен [velsetup])"},
    {TextId::ConfigSectionTwice, "раздел [velsetup] указан дважды"},
    {TextId::ConfigNoEqualsSign, "нет знака «=» между ключом и значением"},
    {TextId::ConfigKeyUnknown,
     "неизвестный ключ (ключи те же, что в командной строке, без косой черты: velsetup.exe /?)"},
    {TextId::ConfigKeyOutsideSection, "стоит вне раздела [velsetup]"},
    {TextId::PlaceholderThumbprint, "ОТПЕЧАТОК"},
    {TextId::SwitchThumbprintMalformed,
     "отпечаток сертификата - 40 (SHA-1) или 64 (SHA-256) шестнадцатеричные цифры, пробелы допустимы"},
    // The run: its answers, its log and its boxes.
    {TextId::ConfirmUninstall,
     "Удалить Vel Setup с этого компьютера?\r\n\r\nБудут остановлены и удалены служба VelService, программы "
     "{1} и {2}, ярлык на рабочем столе и настройки подключения."},
    {TextId::AnotherCopyRuns,
     "уже работает другая копия velsetup.exe (мастер подключения, установка или удаление): повторите, когда она завершится"},
    {TextId::SwitchesRefusedBox, "{1}\r\n\r\n{2}"},
    {TextId::StandardErrorLine, "velsetup: {1}"},
    {TextId::LogRunEnded, "код завершения {1}"},
    {TextId::LogNotOpened, "Журнал: {1}"},
    {TextId::LogFolderForeign,
     "каталог журнала {1} принадлежит другой учетной записи, а не SYSTEM или Администраторам: удалите его"},
    {TextId::LogFolderIsLink, "каталог журнала {1} - это ссылка на другое место"},
    {TextId::LogFolderNotMade,
     "каталог журнала не удается создать и защитить от изменения другими пользователями: {1}"},
    {TextId::WithReason, "{1} ({2})"},
    {TextId::LogPreviousCopyAbandoned, "предыдущая копия velsetup.exe завершилась, не закончив работу"},
    {TextId::LogLockNameTaken, "имя блокировки занято другой программой: другие копии velsetup.exe не исключаются"},
    {TextId::AnswersFileForeign,
     "файл принадлежит другой учетной записи ({1}), а не SYSTEM, Администраторам или TrustedInstaller, и лежит "
     "не в сетевой папке пакета: его ответы не принимаются"},
    {TextId::AnswersFileOwnerUnknown, "владелец неизвестен"},
    {TextId::AnswersFileFault, "файл {1}: {2}"},
    {TextId::AnswersFileNotFound, "файл не найден (искали: {1})"},
    {TextId::PackageAnswersFileFault, "Файл {1}: {2}"},
    {TextId::PackagePropertiesFault, "Свойства пакета: {1}"},
    {TextId::LogNone, "нет"},
    {TextId::LogAnswersFromFile, "ответы из файла {1}"},
    {TextId::LogNoAnswersFileBesidePackage, "файла ответов нет (свойства CONFIG нет, файла {1} нет)"},
    {TextId::LogNoAnswersFile, "файла ответов нет (ключа /config нет)"},
    {TextId::LogAnswersFromPackage, "из свойств пакета: {1}"},
    {TextId::LogAnswersFromCommandLine, "из командной строки: {1}"},
    {TextId::LogNobodyToConfirm, "спросить о удалении некого (нет рабочего стола пользователя): добавьте ключ /silent"},
    {TextId::LogUninstallCancelled, "удаление отменено пользователем"},
    {TextId::UninstalledBox, "Vel Setup удалён с этого компьютера."},
    {TextId::UninstalledAfterRestartBox,
     "Vel Setup удалён с этого компьютера; удаление закончится после перезагрузки."},
    {TextId::UninstallIncompleteBox, "Удалено не всё: {1}\r\n\r\nПодробности в журнале {2}"},
    // The install's steps.
    {TextId::AnswerCodeMissing, "код клиента не указан и не сохранён"},
    {TextId::AnswerPasswordMissing, "пароль не указан и не сохранён"},
    {TextId::AnswerFrontDeskMissing, "каталог с программой регистратуры не указан и не сохранён"},
    {TextId::AnswerInstallFolderAndParentMissing, "{1} - нет ни его, ни каталога над ним"},
    {TextId::LogAnswers, "код клиента {1}, каталог установки {2}, каталог регистратуры {3}, драйвер {4}, прокси {5}"},
    {TextId::LogAnswersProxyLogin, "{1}, логин прокси {2}"},
    {TextId::LogYes, "да"},
    {TextId::LogNo, "нет"},
    {TextId::LogRegistryChecked, "запись в HKLM\\Software\\VelServer проверена"},
    {TextId::OldServiceFound, "Найдена старая версия (служба KorService)"},
    {TextId::CurrentServiceFound, "Найдена установленная служба (VelService)"},
    {TextId::ServiceFoundWantsSwitch, "{1}; чтобы удалить её при установке, добавьте ключ /removeservices"},
    {TextId::LogServiceRemovedLater, "{1}: будет удалена, когда новая установка будет готова"},
    {TextId::LogServiceNotFound, "служба {1} не найдена"},
    {TextId::LogOwnServiceFound, "{1} в каталоге установки: она будет обновлена"},
    {TextId::LogAnswersStored,
     "ответы сохранены в HKLM\\Software\\VelServer (настройки старой программы перенесены, если были)"},
    {TextId::ServiceNotStopped, "служба VelService не остановилась за {1} с"},
    {TextId::LogServiceStoppedForUpdate, "служба VelService остановлена для обновления"},
    {TextId::ServiceNotRemoved, "{1}, и удалить её не удалось"},
    {TextId::LogServiceRemoved, "удалена служба {1}"},
    {TextId::StepTimedOut, "{1}: не завершилась за {2} с"},
    {TextId::StepEnded, "{1}: код завершения {2}"},
    {TextId::DriverNotStarted, "не удаётся запустить установку драйвера: {1}"},
    {TextId::LogDriverHandedOver,
     "драйвер будет установлен после окончания установки пакета Windows Installer (процесс {1}); "
     "код завершения пакета о драйвере не говорит: код его установки, 3010 тоже, будет в HKLM\\Software\\VelServer, "
     "значение {2}, и в журнале {3}"},
    {TextId::LogInstalledProgramRecorded, "запись \"Vel Setup\" в списке установленных программ"},
    {TextId::LogEntryKeptByPackage, "запись в списке программ ведёт пакет Windows Installer"},
    {TextId::EarlierEntryNotRemoved, "не удаётся удалить прежнюю запись \"Vel Setup\" из списка программ"},
    {TextId::LogEarlierEntryRemoved,
     "прежняя запись \"Vel Setup\" удалена: запись в списке программ ведёт пакет Windows Installer"},
    {TextId::LogInstallFolderMade, "каталог установки создан и защищён от изменения другими пользователями"},
    {TextId::LogPackageFetched, "{1}, {2} байт получено"},
    {TextId::LogInstallFolderProtected, "каталог установки защищён от изменения другими пользователями"},
    {TextId::LogInstallFolderAlreadyProtected,
     "каталог установки уже защищён от изменения другими пользователями: права не менялись"},
    {TextId::LogReplacing, "всё получено: старое заменяется новым"},
    {TextId::LogPackagePlaced, "{1}, {2} байт"},
    {TextId::DurationMinutes, "{1} мин"},
    {TextId::DurationSeconds, "{1} с"},
    {TextId::DeadlinePassed, "установка не закончилась за {1} (ключ /deadline): ничего не заменено"},
    {TextId::LogWriteTestKeyRemoved, "раздел HKLM\\Software\\VelServer, созданный проверкой записи, удалён"},
    {TextId::DriverRestartNeededNote, " (нужна перезагрузка)"},
    {TextId::DriverRestartStartedNote, " (установщик начал перезагрузку)"},
    {TextId::DriverInstallerBusyNote, " (идёт другая установка; повторите позже)"},
    {TextId::LogServiceCommandQuoted, "путь программы службы VelService записан в кавычках: {1} (было {2})"},
    {TextId::ServiceCommandNotQuoted,
     "путь программы службы VelService ({1}) содержит пробел и не в кавычках, а записать его в кавычках не "
     "удаётся: {2}"},
    {TextId::LogServiceInstallOverExisting,
     "служба VelService уже зарегистрирована: vel_service.exe /install регистрирует её заново, и его результат "
     "оценивается только по коду завершения программы (0 - успех, иначе установка службы не выполнена)"},
    {TextId::LogPackageUnchanged, "{1}: на сервере не изменился, файл в каталоге установки тот же: не получался"},
    {TextId::LogPackageDifferentOnDisk,
     "{1}: файл в каталоге установки не тот, что положен прошлым запуском: получается заново"},
    {TextId::LogNothingChanged,
     "ничего не изменилось: файлы, скрипт службы и служба не тронуты, служба не перезапускалась"},
    {TextId::LogPackageNotRecorded,
     "{1}: контрольная сумма файла не сохранена в реестре: следующий запуск получит его целиком"},
    {TextId::LogPackageSignerProved, "{1}: подпись проверена, сертификат {2}; отзыв проверен по кэшу системы"},
    {TextId::LogPackageSignerProvedRevocationUnknown,
     "{1}: подпись проверена, сертификат {2}; сведений об отзыве в кэше системы нет, пакет принят"},
    {TextId::LogSignerRequired, "пакеты принимаются только с действительной подписью сертификата {1}"},
    {TextId::LogSignerNotRequired, "подпись пакетов не проверяется (ключ /signer не задан)"},
    {TextId::LogHttpsRequired,
     "соединение с сервисом по TLS 1.2 или новее (порт 443); сертификат сервера проверяется по доверенным корневым "
     "сертификатам компьютера, отзыв по кэшу системы"},
    {TextId::LogHttpsNotRequired,
     "соединение с сервисом по HTTP без шифрования: код клиента и пароль идут открытым текстом (ключ /https не "
     "задан)"},
    // The driver after the package.
    {TextId::LogDriverWaitsForPackage,
     "драйвер будет установлен, когда закончится установка пакета Windows Installer (ожидание не дольше {1} мин)"},
    {TextId::DriverWaitedTooLong,
     "установка Windows Installer не закончилась за {1} мин: драйвер не установлен; установите его позже ({2})"},
    {TextId::LogDriverInstalling, "установка пакета закончилась: устанавливается драйвер, журнал установщика {1}"},
    {TextId::LogDriverInstallerBusyWaiting, "{1}: код завершения 1618 (идёт другая установка): ожидание продолжается"},
    // The uninstall's steps.
    {TextId::LogVelServiceNotFound, "служба VelService не найдена"},
    {TextId::LogServiceStays, "служба VelService не удалена"},
    {TextId::LogServiceStoppedAndRemoved, "служба VelService остановлена и удалена"},
    {TextId::LogFileDeleted, "удалён {1}"},
    {TextId::LogFileNotDeleted, "не удаётся удалить {1} (файл занят или нет прав)"},
    {TextId::LogRunningCopyDeletedOnRestart, "{1} работает и будет удалён при перезагрузке"},
    {TextId::LogRunningCopyMovedAway,
     "удалён {1} (работающая копия перенесена в {2} и будет удалена при перезагрузке)"},
    {TextId::LogRunningCopyStays, "не удаётся убрать работающую программу удаления {1}"},
    {TextId::PackageRemovalCommand, "удалите пакет командой msiexec {1}"},
    {TextId::LogHandedToPackage, "установлено пакетом Windows Installer {1}: удаление передано \"{2}\" {3}"},
    {TextId::LogMsiexecNotStarted, "не удаётся запустить msiexec ({1}): {2}"},
    {TextId::LogMsiexecStillRuns,
     "msiexec не завершился за {1} мин и продолжает работу; когда он закончит, проверьте, удалён ли пакет, иначе {2}"},
    {TextId::LogMsiexecEnded, "msiexec завершился с кодом {1}"},
    {TextId::LogMsiexecFailed,
     "msiexec завершился с кодом {1}: пакет не удалён (причина в журнале событий Application, источник MsiInstaller); {2}"},
    {TextId::LogPackageProgramStays, "не удаётся убрать работающую программу {1}: удалите её после завершения"},
    {TextId::LogPackageProgramDeletedOnRestart, "{1} работает: будет удалён при перезагрузке"},
    {TextId::LogPackageProgramMovedAway, "{1} работает: перенесён в {2} и будет удалён при перезагрузке"},
    {TextId::LogFolderDeleted, "удалён каталог {1}"},
    {TextId::LogInstallFolderNotRecorded, "каталог установки не записан"},
    {TextId::LogInstallFolderIs, "каталог установки {1}"},
    {TextId::LogSettingsKeptForRetry,
     "настройки и запись в списке программ оставлены, чтобы удаление можно было повторить"},
    {TextId::LogSettingsNotDeleted, "не удаётся удалить HKLM\\Software\\VelServer"},
    {TextId::LogSettingsDeleted, "удалён раздел HKLM\\Software\\VelServer"},
    {TextId::LogSettingsAlreadyGone, "раздела HKLM\\Software\\VelServer уже не было"},
    {TextId::LogEntryNotDeleted, "не удаётся удалить запись \"Vel Setup\" из списка программ"},
    {TextId::LogEntryDeleted, "запись \"Vel Setup\" удалена из списка программ"},
    {TextId::LogEntryAlreadyGone, "записи \"Vel Setup\" в списке программ уже не было"},
    {TextId::LogFolderKept, "каталог {1} оставлен: в нём есть другие файлы ({2})"},
    // The run's event in the Application log.
    {TextId::EventText, "Vel Setup, {1}: {2} (код завершения {3}). {4}"},
    {TextId::EventLogPath, "Журнал: {1}"},
    {TextId::EventNoLog, "Журнал не записан."},
    {TextId::EventRunInstall, "установка"},
    {TextId::EventRunUninstall, "удаление"},
    {TextId::EventRunRefused, "запуск с ключами"},
    {TextId::EventDone, "выполнено"},
    {TextId::EventUnexpected, "непредвиденная ошибка"},
    {TextId::EventBadSwitches, "ключи, файл ответов, каталог регистратуры или каталог установки не приняты"},
    {TextId::EventNoRegistryAccess, "нет доступа к разделу настроек в реестре"},
    {TextId::EventServiceFound, "найдена старая или текущая служба, или её не удалось удалить"},
    {TextId::EventNoConnection, "нет подключения к сервису (сеть или прокси)"},
    {TextId::EventLoginRefused, "сервис не принял код клиента или пароль"},
    {TextId::EventPackageFailed, "пакет не загружен или не сохранён"},
    {TextId::EventScriptFailed, "не выполнен шаг установки службы"},
    {TextId::EventShortcutFailed, "не созданы ярлык или запись в списке программ"},
    {TextId::EventUninstallIncomplete, "удалено не всё"},
    {TextId::EventCancelled, "удаление отменено пользователем"},
    {TextId::EventAnotherInstallation, "идёт другая установка, повторите позже"},
    {TextId::EventRestartStarted, "выполнено; установщик драйвера начал перезагрузку"},
    {TextId::EventRestartNeeded, "выполнено; для драйвера нужна перезагрузка"},
    {TextId::EventPackageNotRemoved, "установка принадлежит пакету Windows Installer, и он не удалён"},
    {TextId::EventDeadlinePassed, "установка не уложилась в отведённое время (/deadline)"},
    // The package's action, in the installer's log.
    {TextId::PackagePipeFailed, "не удаётся создать канал для velsetup.exe: ошибка {1}"},
    {TextId::PackageProgramNotStarted, "не удаётся запустить {1}: ошибка {2}"},
    {TextId::PackageDataRepeated,
     "данные действия дают «{1}» дважды: значение одного из свойств содержит перевод строки"},
    {TextId::PackageDataIncomplete, "данные действия неполны или в пути есть кавычка"},
    {TextId::PackageReplacedByAnother, "установлена другая версия пакета Vel Setup: установка остаётся ей"},
    {TextId::PackagePropertyHasLineBreak, "свойство {1} содержит перевод строки"},
    {TextId::PackageRestartNeeded, "velsetup.exe: нужна перезагрузка (код {1})"},
    {TextId::PackageInstallFailed, "velsetup.exe завершилась с кодом {1}: установка не выполнена"},
    {TextId::PackageUninstallFailed, "velsetup.exe завершилась с кодом {1}: удаление не выполнено"},
    // The entry point.
    {TextId::AnotherCopyBox,
     "Программа установки Vel Setup уже запущена на этом компьютере (мастер подключения, установка или "
     "удаление).\r\n\r\nДождитесь, когда она завершится."},
    // Where each answer came from.
    {TextId::LogAnswerOrigins, "откуда ответы: {1}"},
    {TextId::AnswerOriginItem, "{1} - {2}"},
    {TextId::AnswerFromSwitch, "командная строка"},
    {TextId::AnswerFromFile, "файл ответов"},
    {TextId::AnswerFromPackage, "свойство пакета"},
    {TextId::AnswerFromStored, "сохранено прошлой установкой"},
    {TextId::AnswerFromDefault, "по умолчанию"},
    // The check before an installation (/check).
    {TextId::SwitchNotWithPackage, "не применяется к запуску из пакета (/package)"},
    {TextId::LogCheckPassed,
     "проверка пройдена: ответы, доступ к реестру, службы, подключение, каталоги, место на диске и все пакеты в порядке"},
    {TextId::LogCheckNothingChanged, "проверка (/check): на компьютере ничего не изменено"},
    {TextId::EventRunCheck, "проверка перед установкой"},
    // The exe's run over the package's installation.
    {TextId::LogInstallationOfPackage,
     "установку ведёт пакет Windows Installer {1}: его запись в списке программ, копия программы установки и "
     "версия остаются ему"},
    // The run's outcome kept for inventory.
    {TextId::LogStatusNotWritten, "итог запуска не записан в {1}: {2}"},
    // A download taken up again.
    {TextId::LogDownloadResumed, "связь прервалась, загрузка продолжена с байта {1}"},
    // The package's action data, the runs nobody sees, the answers file's rules, the other copy.
    {TextId::PackageDataLineWithoutEquals,
     "строка {1} данных действия без знака «=»: значение одного из свойств содержит перевод строки"},
    {TextId::PackageDataUnknownKey,
     "строка {1} данных действия даёт неизвестный ключ: значение одного из свойств содержит перевод строки"},
    {TextId::LogNobodyToShowThePages,
     "ключей нет, но показать мастер подключения некому (учётная запись SYSTEM или сеанс без рабочего стола "
     "пользователя): для установки без участия пользователя добавьте ключ /silent и ответы (velsetup.exe /?)"},
    {TextId::AnswersFileForeignForProgram,
     "файл принадлежит другой учетной записи ({1}), а не SYSTEM, Администраторам, TrustedInstaller или "
     "запустившему программу, и лежит не в сетевой папке velsetup.exe: его ответы не принимаются"},
    {TextId::AnswersFileNotFoundBesideOnly,
     "файл не найден (искали: {1}; текущая папка при запуске с правами администратора не просматривается)"},
    {TextId::OtherCopyProcess, "velsetup.exe (процесс {1}, {2})"},
    {TextId::LogWaitingForOtherCopy,
     "работает другая копия velsetup.exe ({1}): установка пакета ждёт её завершения не дольше {2} мин"},
    {TextId::OtherCopyOutlastedTheWait,
     "другая копия velsetup.exe не завершилась за {1} мин ({2}): действие пакета не выполнено, повторите его позже"},
    {TextId::DriverInstallationGone,
     "пока драйвер ждал своей очереди, установка удалена (нет раздела HKLM\\Software\\VelServer): драйвер не "
     "установлен"},
    {TextId::DriverInstallFolderChanged,
     "пока драйвер ждал своей очереди, каталог установки в настройках стал «{1}» вместо {2}: драйвер не установлен"},
    {TextId::DriverPackageChanged,
     "пока драйвер ждал своей очереди, пакет {1} удалён или заменён другим: драйвер не установлен"},
    {TextId::LogDriverLeftForNextRun,
     "действия пакета выполняются в объекте задания Windows, который не выпускает процессы и завершит их вместе с "
     "установкой: драйвер не передан отдельному процессу; значение {1} = pending, драйвер установит следующий "
     "запуск velsetup.exe (сценарий запуска компьютера или повторная установка)"},
    {TextId::LogDriverInPackagesJob,
     "действия пакета выполняются в объекте задания Windows, который не выпускает процессы: процесс драйвера "
     "запущен в нём (задание не завершает свои процессы вместе с установкой)"},
    {TextId::LogPendingDriverRetried,
     "драйвер, переданный прошлым запуском, так и не установлен ({1} = pending): его устанавливает этот запуск"},
    {TextId::LogPendingDriverNotWanted,
     "драйвер, переданный прошлым запуском, так и не установлен ({1} = pending), а этот запуск драйвер не "
     "устанавливает (/driver=no)"},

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
