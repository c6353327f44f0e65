#pragma once
// A picture at its own size from its top-left corner, cut off by its box and its parent; at
// another display scale, the one drawn for the scale (resampled only where none was drawn).

#include "ui/Control.h"

namespace vel::ui {

class Image : public Control {
public:
    Image(std::string name, Panel& parent, const Box& box, const Look& look);
    void Paint(HDC dc) override;
};

}  // namespace vel::ui
