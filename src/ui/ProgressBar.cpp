#include "ui/ProgressBar.h"

#include <commctrl.h>

#include "ui/Panel.h"

namespace vel::ui {

ProgressBar::ProgressBar(std::string name, Panel& parent, const Box& box, const Look& look)
    : WinControl(std::move(name), &parent, box, L"", look) {
    CreateHandle(PROGRESS_CLASSW, WS_TABSTOP, 0, parent.Handle());
    SendMessageW(window_, PBM_SETRANGE32, 0, 100);
    SendMessageW(window_, PBM_SETPOS, 0, 0);
}

int ProgressBar::Max() const { return int(SendMessageW(window_, PBM_GETRANGE, FALSE, 0)); }

void ProgressBar::SetMax(int max) { SendMessageW(window_, PBM_SETRANGE32, 0, max); }

int ProgressBar::Position() const { return int(SendMessageW(window_, PBM_GETPOS, 0, 0)); }

void ProgressBar::SetPosition(int position) { SendMessageW(window_, PBM_SETPOS, WPARAM(position), 0); }

}  // namespace vel::ui
