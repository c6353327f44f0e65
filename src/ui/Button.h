#pragma once
// Push buttons and the check box: real child windows.

#include "ui/Control.h"

namespace vel::ui {

class Button : public WinControl {
public:
    Button(std::string name, Panel& parent, const Box& box, std::wstring text, const Look& look = {});
    void OnCommand(int code) override;
};

class CheckBox : public WinControl {
public:
    CheckBox(std::string name, Panel& parent, const Box& box, std::wstring text, const Look& look = {});
    bool Checked() const;
    void SetChecked(bool checked);
};

}  // namespace vel::ui
