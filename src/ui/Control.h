#pragma once
// The base of every control of our widget layer. Two families: windowed controls (buttons,
// edit fields, the check box, the progress bar, panels, lists) are real child windows; graphic
// controls (pictures, labels, frames, picture buttons) are no windows at all and are painted
// by their parent panel, in order, under the windowed ones.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/Font.h"
#include "ui/PopupMenu.h"

namespace vel::ui {

class Panel;

struct Box {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    RECT Rect() const { return {left, top, left + width, top + height}; }
    bool operator==(const Box&) const = default;
};

// Display scale. The layout is written in pixels at 96 dpi; at another dpi every edge is
// scaled by dpi/96 and rounded on its own (not the size), so that boxes that met at 96 dpi
// still meet and none overlap that did not. At 96 dpi every box stays as written.
inline constexpr int kDesignDpi = 96;
constexpr int ScaleEdge(int value, int dpi) {
    const long long twice = 2LL * value * dpi + kDesignDpi;  // rounded half up
    const long long steps = 2LL * kDesignDpi;
    return int(twice >= 0 ? twice / steps : -((-twice + steps - 1) / steps));
}
constexpr Box ScaleBox(const Box& box, int dpi) {
    const int left = ScaleEdge(box.left, dpi);
    const int top = ScaleEdge(box.top, dpi);
    return {left, top, ScaleEdge(box.left + box.width, dpi) - left, ScaleEdge(box.top + box.height, dpi) - top};
}
// The design box (96 dpi) that a box in pixels at dpi stands for: the inverse of ScaleBox
// for every box that ScaleBox makes.
constexpr int UnscaleEdge(int value, int dpi) {
    int guess = int((2LL * value * kDesignDpi + dpi) / (2LL * dpi));
    while (ScaleEdge(guess, dpi) > value) --guess;
    while (ScaleEdge(guess + 1, dpi) <= value) ++guess;
    return guess;
}
constexpr Box UnscaleBox(const Box& box, int dpi) {
    const int left = UnscaleEdge(box.left, dpi);
    const int top = UnscaleEdge(box.top, dpi);
    return {left, top, UnscaleEdge(box.left + box.width, dpi) - left, UnscaleEdge(box.top + box.height, dpi) - top};
}

// A colour: plain RGB, a system colour, or none (transparent).
using Color = std::uint32_t;
constexpr Color Rgb(int r, int g, int b) { return Color(r | (g << 8) | (b << 16)); }
constexpr Color SystemColor(int index) { return 0x80000000u | Color(index); }
constexpr Color kNoColor = 0xFFFFFFFFu;
constexpr Color kFaceColor = SystemColor(COLOR_BTNFACE);
constexpr Color kWindowColor = SystemColor(COLOR_WINDOW);
constexpr Color kWindowTextColor = SystemColor(COLOR_WINDOWTEXT);
COLORREF Resolve(Color color);
HBRUSH BrushOf(Color color);  // cached for the program's life

enum class Align { Left, Right, Center };

// How a control looks; each kind uses the fields that concern it.
struct Look {
    FontKind font = FontKind::Window;
    Color textColor = kNoColor;   // none: the font's own colour
    Color background = kNoColor;  // none: no background (labels), the kind's default otherwise
    Align align = Align::Left;
    bool wrap = false;        // labels: wrap at the box width
    bool flat = false;        // edit fields: thin single-line border
    bool readOnly = false;    // edit fields
    bool autoHeight = false;  // wrapped labels: the box height follows the text
    bool raised = false;      // panels: raised outline one pixel wide
    bool floating = false;    // windowed controls: lies above its siblings whatever its keyboard order
    int picture = 0;          // pictures and picture buttons: resource id
    bool operator==(const Look&) const = default;
};

class Control {
public:
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& Name() const { return name_; }
    Panel* Parent() const { return parent_; }
    const Look& Appearance() const { return look_; }
    // The box in pixels at the control's display scale.
    virtual Box Bounds() const { return box_; }
    virtual void SetBounds(const Box& box);
    // The box as the layout gives it, in pixels at 96 dpi.
    const Box& DesignBounds() const { return design_; }
    // The dots per inch that the control is laid out for (its form's).
    int Dpi() const { return dpi_; }
    // Lays the control out again for another display scale (the window moved to a monitor
    // of another scale): its box from its design box, its font at the new size.
    virtual void Rescale(int dpi);
    // What a screen reader calls the control when its own text does not say it (a picture
    // button, a field named by the caption beside it); empty: its text.
    const std::wstring& AccessibleName() const { return accessibleName_; }
    void SetAccessibleName(std::wstring name) { accessibleName_ = std::move(name); }
    // The Active Accessibility role (ROLE_SYSTEM_...) of the control; 0: the system's.
    virtual long AccessibleRole() const { return 0; }
    HFONT Font() const { return GetFont(look_.font, dpi_); }

    virtual bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible itself and every parent up to a shown top-level window.
    bool Showing() const;

    virtual bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);

    virtual std::wstring Text() const { return text_; }
    virtual void SetText(const std::wstring& text);

    virtual HWND Handle() const { return nullptr; }
    virtual void Paint(HDC) {}
    // Graphic controls that take clicks: the mouse button went down (true) on the control,
    // or came up or left it (false).
    virtual void SetPressed(bool) {}
    // The control's parent panel has just been shown.
    virtual void ParentShown() {}

    // Runs onClick as the user's click would (through the error box), only when the user
    // could click: shown and enabled. Returns whether it was clickable.
    bool Click();
    std::function<void()> onClick;

protected:
    Control(std::string name, Panel* parent, const Box& box, std::wstring text, const Look& look);
    void InvalidateArea() const;

    std::string name_;
    Panel* parent_;
    int dpi_;
    Box design_;
    Box box_;
    std::wstring accessibleName_;
    std::wstring text_;
    Look look_;
    bool visible_ = true;
    bool enabled_ = true;
};

// A control that is a real window. Its window is made when its parent has one: at once, or,
// inside a panel made hidden, when that panel is first shown (Panel). Until then the control
// keeps what it is given (text, bounds, state) and its window starts with it.
class WinControl : public Control {
public:
    ~WinControl() override;
    HWND Handle() const override { return window_; }
    void SetBounds(const Box& box) override;
    void Rescale(int dpi) override;
    bool Visible() const override;
    void SetVisible(bool visible) override;
    bool Enabled() const override;
    void SetEnabled(bool enabled) override;
    std::wstring Text() const override;
    void SetText(const std::wstring& text) override;
    // Draws the window and everything in it now, without waiting for the event loop.
    void Repaint();
    // The window is gone (destroyed with its form): the handle must never be used again,
    // since the system may give the same value to another window.
    void ForgetHandle() { window_ = nullptr; }
    // Notifications from the window (WM_COMMAND codes), routed here by the parent panel.
    virtual void OnCommand(int /*code*/) {}
    // Owner-drawn items of the window, routed here by the parent panel.
    virtual void DrawItem(const DRAWITEMSTRUCT&) {}

    // The context menu that a right click on the control opens; the control owns it.
    PopupMenu& SetPopupMenu(std::unique_ptr<PopupMenu> menu);
    PopupMenu* ContextMenu() const { return popupMenu_.get(); }

    // Makes this control's window, and those of the controls inside it, when the parent has
    // one and they have none yet.
    virtual void MakeWindows();

    // The control of a window made by this layer; null for any other window.
    static WinControl* FromHandle(HWND window);
    // The control of this layer that has the keyboard focus; null when another window has it.
    static WinControl* Focused();
    // Whether the keyboard focus is on this window or on a window inside it.
    bool HoldsFocus() const;
    // The keyboard focus to this control when the user can reach it; else to the next control
    // after it in keyboard order that can take the focus, never a hidden one.
    void FocusHereOrNext();

protected:
    using Control::Control;
    // The control's own window: CreateHandle and the messages that set the window up.
    virtual void MakeWindow() {}
    // Creates the window; parentWindow null only for top-level windows.
    void CreateHandle(const wchar_t* windowClass, DWORD style, DWORD exStyle, HWND parentWindow,
                      void* createParam = nullptr);
    // Sends the messages of a system control's window through HandleMessage first.
    void Subclass();
    // Messages of the window; the default is the window class's own behaviour.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // Every window of ours takes its messages here: the accessible object it answers for, then
    // HandleMessage of the control whose window it is, inside the application's dispatch.
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;

private:
    WNDPROC classProc_ = nullptr;
    std::unique_ptr<PopupMenu> popupMenu_;
};

}  // namespace vel::ui
