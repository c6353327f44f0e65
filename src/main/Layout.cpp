// The layout of the wizard window: every control with its kind, parent, box (pixels at
// 96 dpi, from the top-left of the parent's client area), text, look, first state and
// keyboard order. Graphic rows are painted in the order given, lowest first.

#include "main/Layout.h"

#include "main/Resources.h"

namespace vel {
namespace {

using ui::Align;
using ui::FontKind;
using ui::Kind;
using ui::Look;
using ui::Rgb;

constexpr ui::Color kMaroon = Rgb(128, 0, 0);
constexpr ui::Color kYellow = Rgb(255, 255, 0);
constexpr ui::Color kLime = Rgb(0, 255, 0);
constexpr ui::Color kMoneyGreen = Rgb(192, 220, 192);
constexpr ui::Color kSilver = Rgb(192, 192, 192);

constexpr Look kPage{.background = ui::kWindowColor};
constexpr Look kTitle{.font = FontKind::Title, .align = Align::Right, .wrap = true};
constexpr Look kWarning{.textColor = kMaroon, .wrap = true};
constexpr Look kWarningGrowing{.textColor = kMaroon, .wrap = true, .autoHeight = true};
constexpr Look kFound{.textColor = kYellow, .background = kMaroon};
constexpr Look kNotFound{.textColor = ui::kWindowTextColor, .background = kLime};
constexpr Look kPictureA{.picture = IDR_PAGE_A};
constexpr Look kPictureB{.picture = IDR_PAGE_B};
constexpr Look kFolderPicture{.picture = IDB_FOLDER};
constexpr Look kFlat{.flat = true};
constexpr Look kFlatReadOnly{.flat = true, .readOnly = true};
constexpr Look kBold{.font = FontKind::Bold};

const ui::ControlRow kRows[] = {
    // Pages fill the client area (set at creation); the chooser keeps its place.
    {Kind::Panel, "welcomePage", "wizard", {0, 0, 500, 313}, L"", kPage, true, true, false, 0},
    {Kind::Panel, "checkPage", "wizard", {0, 0, 500, 313}, L"", kPage, false, true, false, 1},
    {Kind::Panel, "connectionPage", "wizard", {0, 0, 500, 313}, L"", kPage, false, true, false, 2},
    {Kind::Panel, "installPage", "wizard", {0, 0, 500, 313}, L"", kPage, false, true, false, 3},
    {Kind::Panel, "finishPage", "wizard", {0, 0, 500, 313}, L"", kPage, false, true, false, 4},
    {Kind::Panel, "folderChooser", "wizard", {72, 48, 361, 257}, L"",
     {.background = ui::kFaceColor, .raised = true, .floating = true}, false, true, false, 5},

    // Welcome page.
    {Kind::Image, "welcomePicture", "welcomePage", {0, 0, 500, 313}, L"", kPictureA},
    {Kind::Label, "welcomeTitle", "welcomePage", {120, 16, 361, 41},
     L"Добро пожаловать  в мастер подключения электронной записи к врачу", kTitle},
    {Kind::Bevel, "adminWarningFrame", "welcomePage", {192, 112, 273, 49}},
    {Kind::Label, "adminWarning", "welcomePage", {198, 116, 259, 39},
     L"ВНИМАНИЕ! Убедитесь, что программа запущена с правами администратора. Иначе, перезапустите "
     L"программу указав необходимые права",
     kWarningGrowing},
    {Kind::Label, "copyrightLabel", "welcomePage", {143, 287, 221, 11}, L"ООО «Велмед Софт», г. Тверь, 2026",
     {.font = FontKind::Small}},
    {Kind::Button, "startButton", "welcomePage", {376, 280, 115, 25}, L"Начать установку", {}, true, true, false, 0},

    // System check page.
    {Kind::Image, "checkPicture", "checkPage", {0, 0, 500, 313}, L"", kPictureA},
    {Kind::Label, "checkTitle", "checkPage", {160, 16, 321, 41}, L"Проверка и подготовка системы к установке программы",
     kTitle},
    {Kind::Label, "oldServiceCaption", "checkPage", {184, 72, 164, 13}, L"Поиск старой версии программы"},
    {Kind::Label, "currentServiceCaption", "checkPage", {184, 120, 208, 13}, L"Поиск запущенной программы VelServer"},
    {Kind::Label, "oldServiceFoundLabel", "checkPage", {288, 96, 120, 13}, L"Найдена старая версия", kFound, false},
    {Kind::Label, "currentServiceFoundLabel", "checkPage", {240, 144, 164, 13}, L"Найдена установленная служба", kFound, false},
    {Kind::Label, "oldServiceNotFoundLabel", "checkPage", {416, 72, 74, 13}, L"   Не найдено  ", kNotFound, false},
    {Kind::Label, "currentServiceNotFoundLabel", "checkPage", {416, 120, 71, 13}, L"  Не найдено  ", kNotFound, false},
    {Kind::Button, "checkNextButton", "checkPage", {424, 280, 67, 25}, L"Далее >", {}, true, false, false, 0},
    {Kind::Button, "checkBackButton", "checkPage", {352, 280, 67, 25}, L"< Назад", {}, true, true, false, 1},
    {Kind::Button, "removeOldServiceButton", "checkPage", {416, 91, 75, 22}, L"Удалить", {}, false, true, false, 2},
    {Kind::Button, "removeCurrentServiceButton", "checkPage", {416, 138, 75, 22}, L"Удалить", {}, false, true, false, 3},
    {Kind::Button, "recheckButton", "checkPage", {392, 200, 99, 25}, L"Перепроверить", {}, true, true, false, 4},

    // Connection page.
    {Kind::Image, "connectionPicture", "connectionPage", {0, 0, 500, 313}, L"", kPictureA},
    {Kind::Label, "connectionTitle", "connectionPage", {184, 12, 297, 41}, L"Настройка и проверка подключения к сети интернет", kTitle},
    {Kind::Bevel, "accountFrame", "connectionPage", {184, 60, 113, 101}},
    {Kind::Label, "clientCodeCaption", "connectionPage", {206, 71, 65, 13}, L"Код клиента"},
    {Kind::Label, "passwordCaption", "connectionPage", {220, 117, 37, 13}, L"Пароль"},
    {Kind::Label, "proxyAddressCaption", "connectionPage", {311, 67, 48, 13}, L"IP прокси"},
    {Kind::Label, "proxyLoginCaption", "connectionPage", {327, 91, 30, 13}, L"Логин"},
    {Kind::Label, "proxyPasswordCaption", "connectionPage", {321, 115, 37, 13}, L"Пароль"},
    {Kind::Label, "proxyPortCaption", "connectionPage", {334, 139, 25, 13}, L"Порт"},
    {Kind::Bevel, "proxyFrame", "connectionPage", {304, 60, 177, 101}},
    {Kind::Label, "proxyHint", "connectionPage", {176, 240, 305, 39},
     L"Если вы не знаете настройки Proxy - спросите вашего администратора или попробуйте оставить поля не "
     L"заполненными",
     kWarning},
    {Kind::Label, "supportHint", "connectionPage", {176, 208, 305, 33},
     L"Код клиента и пароль выдает техподдержка «Велмед Софт» по телефону 8 (4822) 55-31-70",
     {.font = FontKind::Bold, .wrap = true}},
    {Kind::Button, "connectionBackButton", "connectionPage", {352, 280, 67, 25}, L"< Назад", {}, true, true, false, 0},
    {Kind::Button, "connectionNextButton", "connectionPage", {424, 280, 67, 25}, L"Далее >", {}, true, false, false, 1},
    {Kind::Button, "checkConnectionButton", "connectionPage", {344, 176, 139, 25}, L"Проверить подключение", {}, true, true, false, 2},
    {Kind::Edit, "clientCodeEdit", "connectionPage", {196, 91, 87, 17}, L"", kFlat, true, true, false, 3},
    {Kind::Edit, "passwordEdit", "connectionPage", {196, 136, 87, 17}, L"", kFlat, true, true, false, 4},
    {Kind::Edit, "proxyAddressEdit", "connectionPage", {362, 64, 111, 19}, L"", kFlat, true, true, false, 5},
    {Kind::Edit, "proxyLoginEdit", "connectionPage", {362, 88, 111, 19}, L"", kFlat, true, true, false, 6},
    {Kind::Edit, "proxyPasswordEdit", "connectionPage", {362, 112, 111, 19}, L"", kFlat, true, true, false, 7},
    {Kind::Edit, "proxyPortEdit", "connectionPage", {362, 136, 51, 19}, L"", kFlat, true, true, false, 8},

    // Install page.
    {Kind::Image, "installPicture", "installPage", {0, 0, 500, 313}, L"", kPictureA},
    {Kind::Label, "installTitle", "installPage", {184, 16, 297, 41}, L"Загрузка и установка программ для электронной записи",
     kTitle},
    {Kind::PictureButton, "chooseInstallFolderButton", "installPage", {459, 76, 23, 20}, L"", kFolderPicture},
    {Kind::Label, "installFolderCaption", "installPage", {181, 60, 161, 13}, L"Путь для установки программы"},
    {Kind::PictureButton, "chooseFrontDeskFolderButton", "installPage", {459, 120, 23, 20}, L"", kFolderPicture},
    {Kind::Label, "frontDeskFolderCaption", "installPage", {181, 102, 227, 13}, L"Путь к каталогу с программой регистратура"},
    {Kind::Label, "driverCaption", "installPage", {205, 149, 179, 13}, L"Установить FoxPRO ODBC драйвер"},
    {Kind::Button, "installBackButton", "installPage", {336, 280, 67, 25}, L"< Назад", {}, true, true, false, 0},
    {Kind::Button, "installButton", "installPage", {408, 280, 83, 25}, L"Установить", kBold, true, true, false, 1},
    {Kind::Edit, "installFolderEdit", "installPage", {181, 77, 273, 19}, L"", kFlatReadOnly, true, true, false, 2},
    {Kind::Edit, "frontDeskFolderEdit", "installPage", {181, 119, 273, 19}, L"", kFlatReadOnly, true, true, false, 3},
    {Kind::Panel, "progressPanel", "installPage", {184, 228, 305, 41}, L"", {.background = kMoneyGreen, .raised = true}, false,
     true, false, 4},
    {Kind::CheckBox, "driverCheckBox", "installPage", {183, 147, 18, 17}, L"Установить FoxPRO ODBC драйвер",
     {.background = kSilver}, true, true, true, 5},

    // Progress panel.
    {Kind::Label, "progressCaption", "progressPanel", {3, 6, 75, 13}, L"Ход установки"},
    {Kind::Label, "progressStatusLabel", "progressPanel", {82, 7, 215, 13}, L"-", {.background = kMoneyGreen}},
    {Kind::ProgressBar, "progressBar", "progressPanel", {1, 25, 303, 15}, L"", {}, true, true, false, 0},

    // Finish page: its message is part of picture B.
    {Kind::Image, "finishPicture", "finishPage", {0, 0, 500, 313}, L"", kPictureB},
    {Kind::Button, "openControlPanelButton", "finishPage", {328, 280, 161, 25}, L"Открыть панель управления", {}, true, true, false, 0},

    // Folder chooser.
    {Kind::Label, "chooserTitle", "folderChooser", {8, 5, 65, 13}, L"Выбор папки", {.background = ui::kFaceColor}},
    {Kind::Button, "chooserCloseButton", "folderChooser", {330, 1, 22, 21}, L"X", kBold, true, true, false, 0},
    {Kind::DirectoryListBox, "folderList", "folderChooser", {8, 24, 345, 201}, L"", kFlat, true, true, false, 1},
    {Kind::DriveComboBox, "driveList", "folderChooser", {8, 232, 129, 19}, L"", {}, true, true, false, 2},
    {Kind::Button, "chooserSelectButton", "folderChooser", {276, 231, 75, 21}, L"Выбрать", {}, true, true, false, 3},
};

}  // namespace

std::span<const ui::ControlRow> WizardLayout() { return kRows; }

}  // namespace vel
