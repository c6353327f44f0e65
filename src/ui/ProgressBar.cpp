/*
 * Keeps the bar's model (max_ and position_) apart from what the system progress control was last
 * told (shownMax_ and shownPosition_). Sync sends only what would change the drawing. While
 * HoldDisplay(true) is in force, changes wait until the hold is released or ShowNow is called.
 */
#include "ui/ProgressBar.h"

#include <oleacc.h>

#include <commctrl.h>

#include <algorithm>

#include "ui/Panel.h"

namespace vel::ui {

long ProgressBar::AccessibleRole() const { return ROLE_SYSTEM_PROGRESSBAR; }

ProgressBar::ProgressBar(std::string name, Panel& parent, const Box& box, const Look& look)
    : WinControl(std::move(name), &parent, box, L"", look) {
    if (parent.Handle()) ProgressBar::MakeWindow();
}

void ProgressBar::MakeWindow() {
    CreateHandle(PROGRESS_CLASSW, 0, 0, parent_->Handle());
    shownMax_ = std::max(0, max_);
    shownPosition_ = Position();
    SendMessageW(window_, PBM_SETRANGE32, 0, shownMax_);
    SendMessageW(window_, PBM_SETPOS, WPARAM(shownPosition_), 0);
}

void ProgressBar::SetMax(int max) {
    max_ = max;
    if (!held_) Sync();
}

// The position clamped to 0..max, where a negative max counts as 0.
int ProgressBar::Position() const { return std::clamp(position_, 0, std::max(0, max_)); }

int ProgressBar::FillPixels(int max, int position) const {
    if (max <= 0) return 0;
    // Fill width in pixels. Example: width 200, max 1000 and position 333 give 333*200/1000 = 66.
    // The multiply is done in long long so that large positions cannot overflow.
    return int(static_cast<long long>(std::clamp(position, 0, max)) * std::max(1, box_.width) / max);
}

bool ProgressBar::SetPosition(int position) {
    // True only when the fill moves by at least a pixel or the bar crosses full; steps too small
    // to see give false.
    const bool changed =
        FillPixels(max_, position) != FillPixels(max_, position_) || (position >= max_) != (position_ >= max_);
    position_ = position;
    if (!held_) Sync();
    return changed;
}

void ProgressBar::HoldDisplay(bool hold) {
    held_ = hold;
    if (!held_) Sync();
}

bool ProgressBar::ShowNow() { return Sync(); }

// Tells the system's control what it shows differently from the model, if anything.
bool ProgressBar::Sync() {
    if (!window_) return false;
    const bool full = Position() >= max_;
    const bool shownFull = std::clamp(shownPosition_, 0, std::max(0, shownMax_)) >= shownMax_;
    // A change of range resends both range and position, because the same position fills
    // differently under a new max.
    if (max_ != shownMax_) {
        // A range that ends below its start would draw the system's bar full: below zero is empty.
        SendMessageW(window_, PBM_SETRANGE32, 0, std::max(0, max_));
        shownMax_ = max_;
        SendMessageW(window_, PBM_SETPOS, WPARAM(Position()), 0);
        shownPosition_ = Position();
        return true;
    }
    if (FillPixels(max_, Position()) == FillPixels(shownMax_, shownPosition_) && full == shownFull) return false;
    SendMessageW(window_, PBM_SETPOS, WPARAM(Position()), 0);
    shownPosition_ = Position();
    return true;
}

}  // namespace vel::ui
