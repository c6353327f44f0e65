#include "ui/Button.h"

#include "ui/Panel.h"

namespace vel::ui {

Button::Button(std::string name, Panel& parent, const Box& box, std::wstring text, const Look& look)
    : WinControl(std::move(name), &parent, box, std::move(text), look) {
    CreateHandle(L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON | BS_CENTER | BS_VCENTER, 0, parent.Handle());
}

void Button::OnCommand(int code) {
    if (code == BN_CLICKED) Click();
}

CheckBox::CheckBox(std::string name, Panel& parent, const Box& box, std::wstring text, const Look& look)
    : WinControl(std::move(name), &parent, box, std::move(text), look) {
    CreateHandle(L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX, 0, parent.Handle());
}

bool CheckBox::Checked() const { return SendMessageW(window_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void CheckBox::SetChecked(bool checked) {
    SendMessageW(window_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

}  // namespace vel::ui
