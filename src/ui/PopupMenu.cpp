/*
 * Builds a popup menu whose command identifiers are its items' 1-based positions. Popup shows the
 * menu modally, maps the returned identifier back to its item and runs that item's onClick through
 * the application's guard.
 */
#include "ui/PopupMenu.h"

#include "ui/Application.h"

namespace vel::ui {

void MenuItem::Click() {
    if (onClick) Application::Current().Guard(onClick);
}

PopupMenu::PopupMenu(std::string name) : name_(std::move(name)), menu_(CreatePopupMenu()) {}

MenuItem& PopupMenu::Add(std::string name, std::wstring text) {
    items_.push_back(std::make_unique<MenuItem>(std::move(name), std::move(text)));
    // Command identifiers count from 1: 0 is TrackPopupMenu's "nothing chosen".
    AppendMenuW(menu_.get(), MF_STRING, items_.size(), items_.back()->Text().c_str());
    return *items_.back();
}

void PopupMenu::Popup(HWND owner, POINT screenPoint) {
    const UINT_PTR chosen = UINT_PTR(
        TrackPopupMenu(menu_.get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY,
                       screenPoint.x, screenPoint.y, 0, owner, nullptr));
    // Zero, or any number outside 1..items, runs nothing.
    if (chosen >= 1 && chosen <= items_.size()) items_[chosen - 1]->Click();
}

}  // namespace vel::ui
