#pragma once
// A horizontal progress bar, range 0 to 100 until changed, position 0. It only shows: it
// takes no keys and is no tab stop. A maximum below zero draws as an empty bar.
//
// The bar keeps its range and position itself and hands them to the system's control only
// when the drawn fill changes by a pixel: setting the position of the system's control costs
// about as much as drawing it. While the display is held (a download sets the position once
// per block), the control is told only at ShowNow, which the holder calls at a screen rate.

#include "ui/Control.h"

namespace vel::ui {

class ProgressBar : public WinControl {
public:
    long AccessibleRole() const override;
    ProgressBar(std::string name, Panel& parent, const Box& box, const Look& look = {});
    int Max() const { return max_; }
    void SetMax(int max);
    // The position, clamped to the range: the bar never shows more than full nor less than empty.
    int Position() const;
    // Returns whether the drawn bar changed.
    bool SetPosition(int position);

    void HoldDisplay(bool hold);
    // The display held for the length of a scope.
    class DisplayHoldScope {
    public:
        explicit DisplayHoldScope(ProgressBar& bar) : bar_(bar) { bar_.HoldDisplay(true); }
        ~DisplayHoldScope() { bar_.HoldDisplay(false); }
        DisplayHoldScope(const DisplayHoldScope&) = delete;
        DisplayHoldScope& operator=(const DisplayHoldScope&) = delete;

    private:
        ProgressBar& bar_;
    };
    // Brings the system's control up to date; true when it changed.
    bool ShowNow();

protected:
    void MakeWindow() override;

private:
    int FillPixels(int max, int position) const;
    bool Sync();

    int max_ = 100;
    int position_ = 0;
    // What the system's control was last told.
    int shownMax_ = 100;
    int shownPosition_ = 0;
    bool held_ = false;
};

}  // namespace vel::ui
