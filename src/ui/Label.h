#pragma once
// Static text painted by the parent. Without a background colour the text goes straight
// onto whatever lies under it (the page picture).

#include "ui/Control.h"

namespace vel::ui {

class Label : public Control {
public:
    Label(std::string name, Panel& parent, const Box& box, std::wstring text, const Look& look = {});
    void Paint(HDC dc) override;
};

}  // namespace vel::ui
