#pragma once
// A small raised button showing a 16 x 16 picture, painted by its parent. It never takes
// the keyboard focus; the parent panel gives it mouse clicks.

#include "ui/Control.h"

namespace vel::ui {

class SpeedButton : public Control {
public:
    SpeedButton(std::string name, Panel& parent, const Box& box, const Look& look);
    void Paint(HDC dc) override;
};

}  // namespace vel::ui
