#pragma once
// A lowered rectangular outline with nothing inside, painted by the parent.

#include "ui/Control.h"

namespace vel::ui {

class Bevel : public Control {
public:
    Bevel(std::string name, Panel& parent, const Box& box, const Look& look = {});
    void Paint(HDC dc) override;
};

}  // namespace vel::ui
