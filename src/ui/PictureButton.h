#pragma once
// A small raised button showing a picture (16 x 16 at 96 dpi, drawn for each scale), painted
// by its parent. It never takes the keyboard focus; the parent panel gives it mouse presses
// and clicks. While the mouse button is held down on it, it looks pressed in.

#include "ui/Control.h"

namespace vel::ui {

class PictureButton : public Control {
public:
    long AccessibleRole() const override;
    PictureButton(std::string name, Panel& parent, const Box& box, const Look& look);
    void Paint(HDC dc) override;
    void SetPressed(bool pressed) override;
    bool Pressed() const { return pressed_; }

private:
    bool pressed_ = false;
};

}  // namespace vel::ui
