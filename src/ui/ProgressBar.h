#pragma once
// A horizontal progress bar, range 0 to 100 until changed, position 0. It only shows: it
// takes no keys and is no tab stop. A maximum below zero draws as an empty bar.
//
// The bar keeps its range and position itself and hands the position to the system's
// control only when the drawn fill changes by a pixel: setting the position of the system's
// control costs about as much as drawing it, and a download sets it once per block.

#include "ui/Control.h"

namespace vel::ui {

class ProgressBar : public WinControl {
public:
    ProgressBar(std::string name, Panel& parent, const Box& box, const Look& look = {});
    int Max() const { return max_; }
    void SetMax(int max);
    // The position, clamped to the range: the bar never shows more than full nor less than empty.
    int Position() const;
    // Returns whether the drawn bar changed.
    bool SetPosition(int position);

private:
    int FillPixels(int position) const;

    int max_ = 100;
    int position_ = 0;
};

}  // namespace vel::ui
