#pragma once
// A panel: a window that holds controls. It paints its background and its graphic
// controls in the order they were added, routes its child windows' notifications
// (commands, colours, owner-drawn items, context menus) to their controls, and gives
// mouse presses and clicks on its picture buttons to them.

#include <memory>
#include <vector>

#include "ui/Control.h"

namespace vel::ui {

class Panel : public WinControl {
public:
    // A panel made hidden (shown false) makes its window, and those of the controls inside it,
    // when it is first shown: a page the user may never reach costs the start nothing.
    Panel(std::string name, Panel* parent, const Box& box, const Look& look, bool shown = true);

    template <typename T, typename... Args>
    T& Add(Args&&... args) {
        auto control = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *control;
        children_.push_back(std::move(control));
        return added;
    }
    const std::vector<std::unique_ptr<Control>>& Children() const { return children_; }

    void SetVisible(bool visible) override;
    void ParentShown() override;
    void MakeWindows() override;
    // Puts a child's window, made after its siblings', where the order of the children says;
    // floating children stay above the rest.
    void PlaceInOrder(WinControl& child);
    // The panel and everything on it.
    void Rescale(int dpi) override;

    // Draws the panel's background and graphic controls into dc (client coordinates).
    void PaintContent(HDC dc);

protected:
    struct TopLevel {};
    Panel(TopLevel, std::string name, const Box& box, const Look& look);

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void MakeWindow() override;
    static const wchar_t* WindowClass();
    // A window class of panels (and forms), with the icons of its windows' caption bar, if any.
    static void RegisterWindowClass(const wchar_t* name, HICON icon, HICON smallIcon);

private:
    Control* GraphicAt(POINT point) const;
    LRESULT OnControlColor(HDC dc, HWND child);
    void OnContextMenu(HWND child, LPARAM where);
    void Release();

    std::vector<std::unique_ptr<Control>> children_;
    Control* pressed_ = nullptr;
};

}  // namespace vel::ui
