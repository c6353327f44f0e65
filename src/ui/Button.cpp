/*
 * Button and CheckBox wrap system BUTTON windows, made at construction only when the parent
 * already has a window and otherwise later through MakeWindow. Button subclasses its window so
 * that Enter presses the focused button and the carriage-return character that follows is
 * swallowed. CheckBox keeps its state in a field until its window exists, then reads and writes
 * the window instead.
 */
#include "ui/Button.h"

#include <oleacc.h>

#include "ui/Panel.h"

namespace vel::ui {

long CheckBox::AccessibleRole() const { return ROLE_SYSTEM_CHECKBUTTON; }

long Button::AccessibleRole() const { return ROLE_SYSTEM_PUSHBUTTON; }

Button::Button(std::string name, Panel& parent, const Box& box, std::wstring text, const Look& look)
    : WinControl(std::move(name), &parent, box, std::move(text), look) {
    if (parent.Handle()) Button::MakeWindow();
}

void Button::MakeWindow() {
    CreateHandle(L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON | BS_CENTER | BS_VCENTER, 0, parent_->Handle());
    Subclass();
}

void Button::OnCommand(int code) {
    if (code == BN_CLICKED) Click();
}

LRESULT Button::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_GETDLGCODE: {
        // Enter belongs to the focused button, not to the dialog manager's default button; so
        // does the character it makes, which arrives when the click may already have hidden
        // the button's page (the dialog manager's search for a mnemonic would start there).
        LRESULT code = WinControl::HandleMessage(message, wParam, lParam);
        // lParam points at the message about to be handled, or is null; the code is widened only
        // for Enter's keydown or its '\r' character, so other keys keep the dialog manager's
        // handling.
        const auto* pending = reinterpret_cast<const MSG*>(lParam);
        if (pending && ((pending->message == WM_KEYDOWN && pending->wParam == VK_RETURN) ||
                        (pending->message == WM_CHAR && pending->wParam == L'\r'))) {
            code |= DLGC_WANTMESSAGE;
        }
        return code;
    }
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            Click();
            return 0;
        }
        break;
    case WM_CHAR:
        // The '\r' that follows Enter is swallowed, since the keydown already clicked.
        if (wParam == L'\r') return 0;
        break;
    default: break;
    }
    return WinControl::HandleMessage(message, wParam, lParam);
}

CheckBox::CheckBox(std::string name, Panel& parent, const Box& box, std::wstring text, const Look& look)
    : WinControl(std::move(name), &parent, box, std::move(text), look) {
    if (parent.Handle()) CheckBox::MakeWindow();
}

void CheckBox::MakeWindow() {
    CreateHandle(L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX, 0, parent_->Handle());
    // Carries over a state set before the window existed.
    SendMessageW(window_, BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Once a window exists its state is used, because BS_AUTOCHECKBOX toggles on a click without
// touching checked_.
bool CheckBox::Checked() const { return window_ ? SendMessageW(window_, BM_GETCHECK, 0, 0) == BST_CHECKED : checked_; }

void CheckBox::SetChecked(bool checked) {
    checked_ = checked;
    if (window_) SendMessageW(window_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

}  // namespace vel::ui
