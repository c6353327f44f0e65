#pragma once
// The wizard window: five pages walked through in order (welcome, system check,
// connection, install, finish), the folder chooser over them, and the handlers of
// every button. The controls are made from the layout table (Layout.cpp).

#include <string>

#include "settings/Settings.h"
#include "system/Registry.h"
#include "ui/Button.h"
#include "ui/Edit.h"
#include "ui/Form.h"
#include "ui/Label.h"
#include "ui/ProgressBar.h"
#include "web/Client.h"

namespace vel::ui {
class DirectoryListBox;
class DriveComboBox;
class PopupMenu;
class MenuItem;
}  // namespace vel::ui

namespace vel {

inline const std::wstring kApplicationTitle = L"Vel Setup - Подключение к электронной записи";
inline const std::wstring kWindowCaption = L"Мастер подключения к медицинскому серверу ZEMTA ";
inline const std::wstring kDefaultInstallFolder = L"c:\\velserver\\";

class TForm1 : public ui::Form {
public:
    TForm1();

    // Pages and panels.
    ui::Panel *Panel1, *Panel2, *Panel3, *Panel4, *Panel5, *Panel6, *Panel7;
    // Results of the system check.
    ui::Label *Label4, *Label6, *Label18, *Label19, *Label20;
    ui::Button *BitBtn2, *BitBtn6, *BitBtn9, *BitBtn11;
    ui::Edit *Edit1, *Edit2, *Edit3, *Edit4, *Edit12, *Edit13, *Edit14, *Edit15;
    ui::CheckBox* CheckBox1;
    ui::ProgressBar* ProgressBar1;
    // The folder chooser's lists and the list's context menu (bound in SetUpFolderChooser).
    ui::DirectoryListBox* DirectoryListBox1 = nullptr;
    ui::DriveComboBox* DriveComboBox1 = nullptr;
    ui::PopupMenu* PopupMenu1 = nullptr;
    ui::MenuItem* N1 = nullptr;  // "Добавить папку"

    // The field that the folder chooser fills: 0 none, 1 Edit3, 2 Edit4.
    int FolderTarget = 0;

    Settings settings;
    // The HTTP client of every request: the login check and the package downloads.
    web::Client Client;
    Registry LegacyServiceKey{0};
    Registry ServiceKey{0};

    void FormCreate();
    void FormShow();
    void BitBtn1Click();   // "Начать установку": migration and system check
    void BitBtn12Click();  // "Перепроверить"
    void BitBtn2Click();   // "Далее >" on the system check page
    void BitBtn3Click();   // "< Назад" on the system check page
    void BitBtn5Click();   // "< Назад" on the connection page
    void BitBtn6Click();   // "Далее >" on the connection page: enter the install page
    void BitBtn4Click();   // "< Назад" on the install page
    void BitBtn10Click();  // "Открыть панель управления"

    // Connection page (web/LoginCheck.cpp).
    void ApplyProxySettings();
    void BitBtn8Click();  // "Проверить подключение"

    // Progress of the client's body reads (web/Progress.cpp).
    void ClientWorkBegin(web::WorkMode mode, std::int32_t workCountMax);
    void ClientWork(web::WorkMode mode, std::int32_t workCount);
    void ClientWorkEnd(web::WorkMode mode);

    // System check and service removal (install/ServiceCheck.cpp).
    bool CheckServices();
    void BitBtn9Click();
    void BitBtn11Click();

    // Folder chooser (main/FolderChooser.cpp).
    void SetUpFolderChooser();
    void SpeedButton2Click();  // opens the chooser for Edit3
    void SpeedButton3Click();  // opens the chooser for Edit4
    void BitBtn13Click();      // "X"
    void BitBtn14Click();      // "Выбрать"
    void N1Click();            // "Добавить папку"

private:
    template <typename T>
    void Bind(T*& member, const char* name);
    void BindHandlers();
    void ShowPage(ui::Panel* from, ui::Panel* to);
};

}  // namespace vel
