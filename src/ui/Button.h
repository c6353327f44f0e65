#pragma once
// Push buttons and the check box: real child windows.

#include "ui/Control.h"

namespace vel::ui {

// Space and Enter press the focused button, as in a dialog; no button is ever the window's
// default, so Enter elsewhere presses nothing.
class Button : public WinControl {
public:
    long AccessibleRole() const override;
    Button(std::string name, Panel& parent, const Box& box, std::wstring text, const Look& look = {});
    void OnCommand(int code) override;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void MakeWindow() override;
};

class CheckBox : public WinControl {
public:
    long AccessibleRole() const override;
    CheckBox(std::string name, Panel& parent, const Box& box, std::wstring text, const Look& look = {});
    bool Checked() const;
    void SetChecked(bool checked);

protected:
    void MakeWindow() override;

private:
    bool checked_ = false;  // until the window is made
};

}  // namespace vel::ui
