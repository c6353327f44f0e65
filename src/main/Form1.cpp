// The wizard window: creation, first show, and the moves between the pages.

#include "main/Form1.h"

#include "main/Layout.h"
#include "main/Resources.h"
#include "system/Launch.h"
#include "ui/Application.h"

namespace vel {

TForm1::TForm1() : ui::Form("Form1", kWindowCaption, IDI_FLOPPY) {
    ui::BuildLayout(*this, WizardLayout());
    Bind(Panel1, "Panel1");
    Bind(Panel2, "Panel2");
    Bind(Panel3, "Panel3");
    Bind(Panel4, "Panel4");
    Bind(Panel5, "Panel5");
    Bind(Panel6, "Panel6");
    Bind(Panel7, "Panel7");
    Bind(Label4, "Label4");
    Bind(Label6, "Label6");
    Bind(Label18, "Label18");
    Bind(Label19, "Label19");
    Bind(Label20, "Label20");
    Bind(BitBtn2, "BitBtn2");
    Bind(BitBtn6, "BitBtn6");
    Bind(BitBtn9, "BitBtn9");
    Bind(BitBtn11, "BitBtn11");
    Bind(Edit1, "Edit1");
    Bind(Edit2, "Edit2");
    Bind(Edit3, "Edit3");
    Bind(Edit4, "Edit4");
    Bind(Edit12, "Edit12");
    Bind(Edit13, "Edit13");
    Bind(Edit14, "Edit14");
    Bind(Edit15, "Edit15");
    Bind(CheckBox1, "CheckBox1");
    Bind(ProgressBar1, "ProgressBar1");
    BindHandlers();
    SetUpFolderChooser();
    Client.OnWorkBegin = [this](web::WorkMode mode, std::int32_t max) { ClientWorkBegin(mode, max); };
    Client.OnWork = [this](web::WorkMode mode, std::int32_t count) { ClientWork(mode, count); };
    Client.OnWorkEnd = [this](web::WorkMode mode) { ClientWorkEnd(mode); };
    onShow = [this] { FormShow(); };
    ui::Application::Current().Guard([this] { FormCreate(); });
}

template <typename T>
void TForm1::Bind(T*& member, const char* name) {
    member = &Get<T>(name);
}

void TForm1::BindHandlers() {
    const struct {
        const char* control;
        void (TForm1::*handler)();
    } handlers[] = {
        {"BitBtn1", &TForm1::BitBtn1Click},   {"BitBtn12", &TForm1::BitBtn12Click},
        {"BitBtn2", &TForm1::BitBtn2Click},   {"BitBtn3", &TForm1::BitBtn3Click},
        {"BitBtn5", &TForm1::BitBtn5Click},   {"BitBtn6", &TForm1::BitBtn6Click},
        {"BitBtn4", &TForm1::BitBtn4Click},   {"BitBtn10", &TForm1::BitBtn10Click},
        {"BitBtn9", &TForm1::BitBtn9Click},   {"BitBtn11", &TForm1::BitBtn11Click},
        {"BitBtn8", &TForm1::BitBtn8Click},
        {"SpeedButton2", &TForm1::SpeedButton2Click}, {"SpeedButton3", &TForm1::SpeedButton3Click},
        {"BitBtn13", &TForm1::BitBtn13Click}, {"BitBtn14", &TForm1::BitBtn14Click},
    };
    for (const auto& [control, handler] : handlers) {
        Get<ui::Control>(control).onClick = [this, handler = handler] { (this->*handler)(); };
    }
}

void TForm1::FormCreate() {
    SetOuterSize(500, 340);
    const ui::Box client = ClientBox();
    Panel1->SetBounds(client);
    Panel1->Show();
    for (ui::Panel* page : {Panel2, Panel3, Panel4}) {
        page->Hide();
        page->SetBounds(client);
    }
    Panel5->Hide();
    Panel6->Hide();
    Panel6->SetBounds(client);

    settings.Open();
    Edit1->SetText(settings.InitialClientCode());
    Edit2->SetText(settings.InitialPassword());
}

void TForm1::FormShow() {
    if (!settings.TestRegistryAccess()) {
        ui::Application::Current().Boxes().ShowMessage(kNoRegistryAccessMessage);
        Close();
    }
}

void TForm1::ShowPage(ui::Panel* from, ui::Panel* to) {
    from->Hide();
    to->Show();
}

void TForm1::BitBtn1Click() {
    ShowPage(Panel1, Panel2);
    Repaint();
    for (ui::Control* result : std::initializer_list<ui::Control*>{Label4, Label6, BitBtn9, BitBtn11, Label18, Label19}) {
        result->Hide();
    }
    settings.MigrateLegacySettings();
    const bool found = CheckServices();
    BitBtn2->SetEnabled(!found);
}

void TForm1::BitBtn12Click() { BitBtn1Click(); }

void TForm1::BitBtn2Click() { ShowPage(Panel2, Panel3); }
void TForm1::BitBtn3Click() { ShowPage(Panel2, Panel1); }
void TForm1::BitBtn5Click() { ShowPage(Panel3, Panel2); }
void TForm1::BitBtn4Click() { ShowPage(Panel4, Panel3); }

void TForm1::BitBtn6Click() {
    ShowPage(Panel3, Panel4);
    Edit3->SetText(settings.Read(L"service_path"));
    if (Edit3->Text().empty()) Edit3->SetText(kDefaultInstallFolder);
    Edit4->SetText(settings.Read(L"path"));
    FolderTarget = 0;
}

void TForm1::BitBtn10Click() {
    RunCommand(Edit3->Text() + L"vel_client.exe");
    Close();
}

}  // namespace vel
