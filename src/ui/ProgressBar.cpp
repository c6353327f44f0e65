#include "ui/ProgressBar.h"

#include <commctrl.h>

#include <algorithm>

#include "ui/Panel.h"

namespace vel::ui {

ProgressBar::ProgressBar(std::string name, Panel& parent, const Box& box, const Look& look)
    : WinControl(std::move(name), &parent, box, L"", look) {
    CreateHandle(PROGRESS_CLASSW, 0, 0, parent.Handle());
    SendMessageW(window_, PBM_SETRANGE32, 0, max_);
    SendMessageW(window_, PBM_SETPOS, 0, 0);
}

void ProgressBar::SetMax(int max) {
    max_ = max;
    // A range that ends below its start would draw the system's bar full: below zero is empty.
    SendMessageW(window_, PBM_SETRANGE32, 0, std::max(0, max_));
    SendMessageW(window_, PBM_SETPOS, WPARAM(Position()), 0);
}

int ProgressBar::Position() const { return std::clamp(position_, 0, std::max(0, max_)); }

int ProgressBar::FillPixels(int position) const {
    if (max_ <= 0) return 0;
    return int(static_cast<long long>(std::clamp(position, 0, max_)) * std::max(1, box_.width) / max_);
}

bool ProgressBar::SetPosition(int position) {
    const bool changed = FillPixels(position) != FillPixels(position_) ||
                         (position >= max_) != (position_ >= max_);
    position_ = position;
    if (changed) SendMessageW(window_, PBM_SETPOS, WPARAM(Position()), 0);
    return changed;
}

}  // namespace vel::ui
