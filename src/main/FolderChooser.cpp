// The folder chooser laid over the install page: fills Edit3 or Edit4 from the folder
// list, whose current directory is the process's.

#include "main/Form1.h"

namespace vel {

void TForm1::SetUpFolderChooser() {}

void TForm1::SpeedButton2Click() {
    FolderTarget = 1;
    Panel7->Show();
}

void TForm1::SpeedButton3Click() {
    FolderTarget = 2;
    Panel7->Show();
}

void TForm1::BitBtn13Click() { Panel7->Hide(); }

void TForm1::BitBtn14Click() { Panel7->Hide(); }

void TForm1::N1Click() {}

}  // namespace vel
