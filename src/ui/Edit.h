#pragma once
// One-line text fields: no length limit, no input filter, text shown in clear.

#include "ui/Control.h"

namespace vel::ui {

class Edit : public WinControl {
public:
    long AccessibleRole() const override;
    Edit(std::string name, Panel& parent, const Box& box, const Look& look = {});

protected:
    void MakeWindow() override;
};

}  // namespace vel::ui
