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
    {Kind::Panel, "Panel1", "Form1", {0, 0, 500, 313}, L"", kPage, true, true, false, 0},
    {Kind::Panel, "Panel2", "Form1", {0, 0, 500, 313}, L"", kPage, false, true, false, 1},
    {Kind::Panel, "Panel3", "Form1", {0, 0, 500, 313}, L"", kPage, false, true, false, 2},
    {Kind::Panel, "Panel4", "Form1", {0, 0, 500, 313}, L"", kPage, false, true, false, 3},
    {Kind::Panel, "Panel6", "Form1", {0, 0, 500, 313}, L"", kPage, false, true, false, 4},
    {Kind::Panel, "Panel7", "Form1", {72, 48, 361, 257}, L"",
     {.background = ui::kFaceColor, .raised = true, .floating = true}, false, true, false, 5},

    // Welcome page.
    {Kind::Image, "Image1", "Panel1", {0, 0, 500, 313}, L"", kPictureA},
    {Kind::Label, "Label1", "Panel1", {120, 16, 361, 41},
     L"Добро пожаловать  в мастер подключения электронной записи к врачу", kTitle},
    {Kind::Bevel, "Bevel3", "Panel1", {192, 112, 273, 49}},
    {Kind::Label, "Label16", "Panel1", {198, 116, 259, 39},
     L"ВНИМАНИЕ! Убедитесь, что программа запущена с правами администратора. Иначе, перезапустите "
     L"программу указав необходимые права",
     kWarningGrowing},
    {Kind::Label, "Label17", "Panel1", {143, 287, 221, 11}, L"ООО «Велмед Софт», г. Тверь, 2026",
     {.font = FontKind::Small}},
    {Kind::Button, "BitBtn1", "Panel1", {376, 280, 115, 25}, L"Начать установку", {}, true, true, false, 0},

    // System check page.
    {Kind::Image, "Image2", "Panel2", {0, 0, 500, 313}, L"", kPictureA},
    {Kind::Label, "Label2", "Panel2", {160, 16, 321, 41}, L"Проверка и подготовка системы к установке программы",
     kTitle},
    {Kind::Label, "Label3", "Panel2", {184, 72, 164, 13}, L"Поиск старой версии программы"},
    {Kind::Label, "Label5", "Panel2", {184, 120, 208, 13}, L"Поиск запущенной программы VelServer"},
    {Kind::Label, "Label4", "Panel2", {288, 96, 120, 13}, L"Найдена старая версия", kFound, false},
    {Kind::Label, "Label6", "Panel2", {240, 144, 164, 13}, L"Найдена установленная служба", kFound, false},
    {Kind::Label, "Label18", "Panel2", {416, 72, 74, 13}, L"   Не найдено  ", kNotFound, false},
    {Kind::Label, "Label19", "Panel2", {416, 120, 71, 13}, L"  Не найдено  ", kNotFound, false},
    {Kind::Button, "BitBtn2", "Panel2", {424, 280, 67, 25}, L"Далее >", {}, true, false, false, 0},
    {Kind::Button, "BitBtn3", "Panel2", {352, 280, 67, 25}, L"< Назад", {}, true, true, false, 1},
    {Kind::Button, "BitBtn9", "Panel2", {416, 91, 75, 22}, L"Удалить", {}, false, true, false, 2},
    {Kind::Button, "BitBtn11", "Panel2", {416, 138, 75, 22}, L"Удалить", {}, false, true, false, 3},
    {Kind::Button, "BitBtn12", "Panel2", {392, 200, 99, 25}, L"Перепроверить", {}, true, true, false, 4},

    // Connection page.
    {Kind::Image, "Image3", "Panel3", {0, 0, 500, 313}, L"", kPictureA},
    {Kind::Label, "Label7", "Panel3", {184, 12, 297, 41}, L"Настройка и проверка подключения к сети интернет", kTitle},
    {Kind::Bevel, "Bevel2", "Panel3", {184, 60, 113, 101}},
    {Kind::Label, "Label9", "Panel3", {206, 71, 65, 13}, L"Код клиента"},
    {Kind::Label, "Label10", "Panel3", {220, 117, 37, 13}, L"Пароль"},
    {Kind::Label, "Label42", "Panel3", {311, 67, 48, 13}, L"IP прокси"},
    {Kind::Label, "Label43", "Panel3", {327, 91, 30, 13}, L"Логин"},
    {Kind::Label, "Label44", "Panel3", {321, 115, 37, 13}, L"Пароль"},
    {Kind::Label, "Label45", "Panel3", {334, 139, 25, 13}, L"Порт"},
    {Kind::Bevel, "Bevel1", "Panel3", {304, 60, 177, 101}},
    {Kind::Label, "Label11", "Panel3", {176, 240, 305, 39},
     L"Если вы не знаете настройки Proxy - спросите вашего администратора или попробуйте оставить поля не "
     L"заполненными",
     kWarning},
    {Kind::Label, "Label12", "Panel3", {176, 208, 305, 33},
     L"Код клиента и пароль выдает техподдержка «Велмед Софт» по телефону 8 (4822) 55-31-70",
     {.font = FontKind::Bold, .wrap = true}},
    {Kind::Button, "BitBtn5", "Panel3", {352, 280, 67, 25}, L"< Назад", {}, true, true, false, 0},
    {Kind::Button, "BitBtn6", "Panel3", {424, 280, 67, 25}, L"Далее >", {}, true, false, false, 1},
    {Kind::Button, "BitBtn8", "Panel3", {344, 176, 139, 25}, L"Проверить подключение", {}, true, true, false, 2},
    {Kind::Edit, "Edit1", "Panel3", {196, 91, 87, 17}, L"", kFlat, true, true, false, 3},
    {Kind::Edit, "Edit2", "Panel3", {196, 136, 87, 17}, L"", kFlat, true, true, false, 4},
    {Kind::Edit, "Edit12", "Panel3", {362, 64, 111, 19}, L"", kFlat, true, true, false, 5},
    {Kind::Edit, "Edit13", "Panel3", {362, 88, 111, 19}, L"", kFlat, true, true, false, 6},
    {Kind::Edit, "Edit14", "Panel3", {362, 112, 111, 19}, L"", kFlat, true, true, false, 7},
    {Kind::Edit, "Edit15", "Panel3", {362, 136, 51, 19}, L"", kFlat, true, true, false, 8},

    // Install page.
    {Kind::Image, "Image4", "Panel4", {0, 0, 500, 313}, L"", kPictureA},
    {Kind::Label, "Label8", "Panel4", {184, 16, 297, 41}, L"Загрузка и установка программ для электронной записи",
     kTitle},
    {Kind::SpeedButton, "SpeedButton2", "Panel4", {459, 76, 23, 20}, L"", kFolderPicture},
    {Kind::Label, "Label14", "Panel4", {181, 60, 161, 13}, L"Путь для установки программы"},
    {Kind::SpeedButton, "SpeedButton3", "Panel4", {459, 120, 23, 20}, L"", kFolderPicture},
    {Kind::Label, "Label15", "Panel4", {181, 102, 227, 13}, L"Путь к каталогу с программой регистратура"},
    {Kind::Label, "Label22", "Panel4", {205, 149, 179, 13}, L"Установить FoxPRO ODBC драйвер"},
    {Kind::Button, "BitBtn4", "Panel4", {336, 280, 67, 25}, L"< Назад", {}, true, true, false, 0},
    {Kind::Button, "BitBtn7", "Panel4", {408, 280, 83, 25}, L"Установить", kBold, true, true, false, 1},
    {Kind::Edit, "Edit3", "Panel4", {181, 77, 273, 19}, L"", kFlatReadOnly, true, true, false, 2},
    {Kind::Edit, "Edit4", "Panel4", {181, 119, 273, 19}, L"", kFlatReadOnly, true, true, false, 3},
    {Kind::Panel, "Panel5", "Panel4", {184, 228, 305, 41}, L"", {.background = kMoneyGreen, .raised = true}, false,
     true, false, 4},
    {Kind::CheckBox, "CheckBox1", "Panel4", {183, 147, 18, 17}, L"Установить FoxPRO ODBC драйвер",
     {.background = kSilver}, true, true, true, 5},

    // Progress panel.
    {Kind::Label, "Label13", "Panel5", {3, 6, 75, 13}, L"Ход установки"},
    {Kind::Label, "Label20", "Panel5", {82, 7, 215, 13}, L"-", {.background = kMoneyGreen}},
    {Kind::ProgressBar, "ProgressBar1", "Panel5", {1, 25, 303, 15}, L"", {}, true, true, false, 0},

    // Finish page: its message is part of picture B.
    {Kind::Image, "Image5", "Panel6", {0, 0, 500, 313}, L"", kPictureB},
    {Kind::Button, "BitBtn10", "Panel6", {328, 280, 161, 25}, L"Открыть панель управления", {}, true, true, false, 0},

    // Folder chooser.
    {Kind::Label, "Label21", "Panel7", {8, 5, 65, 13}, L"Выбор папки", {.background = ui::kFaceColor}},
    {Kind::Button, "BitBtn13", "Panel7", {330, 1, 22, 21}, L"X", kBold, true, true, false, 0},
    {Kind::DirectoryListBox, "DirectoryListBox1", "Panel7", {8, 24, 345, 201}, L"", kFlat, true, true, false, 1},
    {Kind::DriveComboBox, "DriveComboBox1", "Panel7", {8, 232, 129, 19}, L"", {}, true, true, false, 2},
    {Kind::Button, "BitBtn14", "Panel7", {276, 231, 75, 21}, L"Выбрать", {}, true, true, false, 3},
};

}  // namespace

std::span<const ui::ControlRow> WizardLayout() { return kRows; }

}  // namespace vel
