#pragma once
// A horizontal progress bar, range 0 to 100 until changed, position 0.

#include "ui/Control.h"

namespace vel::ui {

class ProgressBar : public WinControl {
public:
    ProgressBar(std::string name, Panel& parent, const Box& box, const Look& look = {});
    int Max() const;
    void SetMax(int max);
    int Position() const;
    void SetPosition(int position);  // shown clamped to the range
};

}  // namespace vel::ui
