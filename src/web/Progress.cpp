// The progress bar of the install page follows every body the HTTP client reads.

#include "main/Form1.h"

namespace vel {

void TForm1::ClientWorkBegin(web::WorkMode, std::int32_t workCountMax) { ProgressBar1->SetMax(workCountMax); }

void TForm1::ClientWork(web::WorkMode, std::int32_t workCount) {
    // The event loop does not run during a download: draw the panel now, whenever the bar's
    // picture changes (a repaint that changes nothing would only slow the download down).
    if (ProgressBar1->SetPosition(workCount)) Panel5->Repaint();
}

void TForm1::ClientWorkEnd(web::WorkMode) { ProgressBar1->SetPosition(0); }

}  // namespace vel
