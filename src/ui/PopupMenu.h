#pragma once
// A context menu: items with a text and an onClick, shown at the mouse by a right click on
// the control that owns it (the parent panel routes the click here).

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace vel::ui {

class MenuItem {
public:
    MenuItem(std::string name, std::wstring text) : name_(std::move(name)), text_(std::move(text)) {}
    const std::string& Name() const { return name_; }
    const std::wstring& Text() const { return text_; }

    // Runs onClick as a choice of the user does: an error it raises goes to the error box.
    void Click();
    std::function<void()> onClick;

private:
    std::string name_;
    std::wstring text_;
};

class PopupMenu {
public:
    explicit PopupMenu(std::string name);
    const std::string& Name() const { return name_; }

    MenuItem& Add(std::string name, std::wstring text);
    const std::vector<std::unique_ptr<MenuItem>>& Items() const { return items_; }

    // Shows the menu at a screen point, waits for the choice and runs the chosen item.
    void Popup(HWND owner, POINT screenPoint);

private:
    struct MenuDestroyer {
        void operator()(HMENU menu) const { DestroyMenu(menu); }
    };

    std::string name_;
    std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDestroyer> menu_;
    std::vector<std::unique_ptr<MenuItem>> items_;
};

}  // namespace vel::ui
