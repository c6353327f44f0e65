/*
 * Implements the panel window. It registers one window class on first use and creates windows for
 * itself and its windowed children; a child panel that is hidden gets its windows when it is first
 * shown. It keeps the z-order matching the child list, with floating children on top.
 * HandleMessage double-buffers painting and forwards child notifications to the control that owns
 * the sending window. It also turns presses on clickable graphic children into captured presses
 * and clicks.
 */
#include "ui/Panel.h"

#include "ui/Edit.h"
#include "ui/Gdi.h"
#include "ui/PopupMenu.h"

namespace vel::ui {

void Panel::RegisterWindowClass(const wchar_t* name, HICON icon, HICON smallIcon) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = icon;
    windowClass.hIconSm = smallIcon;
    windowClass.lpszClassName = name;
    RegisterClassExW(&windowClass);
}

const wchar_t* Panel::WindowClass() {
    static const wchar_t* name = [] {
        RegisterWindowClass(L"VelSetupPanel", nullptr, nullptr);
        return L"VelSetupPanel";
    }();
    return name;
}

Panel::Panel(std::string name, Panel* parent, const Box& box, const Look& look, bool shown)
    : WinControl(std::move(name), parent, box, L"", look) {
    // The window is made now only when the panel is shown and its parent already has a window;
    // otherwise MakeWindows makes it later, when the panel is shown.
    visible_ = shown;
    if (shown && parent->Handle()) Panel::MakeWindow();
}

void Panel::MakeWindow() {
    CreateHandle(WindowClass(), WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, parent_->Handle(),
                 static_cast<WinControl*>(this));
}

void Panel::MakeWindows() {
    WinControl::MakeWindows();
    if (!window_) return;
    for (const auto& child : children_) {
        auto* windowed = dynamic_cast<WinControl*>(child.get());
        // A hidden panel inside waits for its own first showing.
        if (!windowed || (dynamic_cast<Panel*>(windowed) && !windowed->Visible())) continue;
        windowed->MakeWindows();
    }
}

// Inserts child's window after the last earlier sibling that has a window and is not floating, or
// at the top if there is none, then raises every floating child again. Example: with children A, F
// (floating), B, C and C new, C goes after B and then F is raised.
void Panel::PlaceInOrder(WinControl& child) {
    HWND after = HWND_TOP;
    for (const auto& each : children_) {
        if (each.get() == &child) break;
        if (each->Handle() && !each->Appearance().floating) after = each->Handle();
    }
    SetWindowPos(child.Handle(), after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    for (const auto& each : children_) {
        if (each->Handle() && each->Appearance().floating) {
            SetWindowPos(each->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
}

Panel::Panel(TopLevel, std::string name, const Box& box, const Look& look)
    : WinControl(std::move(name), nullptr, box, L"", look) {}

// MakeWindows runs on every showing, so a panel made hidden gets its windows on the first one.
// ParentShown runs only on a change from hidden to shown, and only once a window exists.
void Panel::SetVisible(bool visible) {
    const bool wasVisible = Visible();
    WinControl::SetVisible(visible);
    if (visible) MakeWindows();
    if (visible && !wasVisible && window_) ParentShown();
}

void Panel::ParentShown() {
    for (const auto& child : children_) {
        if (child->Visible()) child->ParentShown();
    }
}

void Panel::Rescale(int dpi) {
    WinControl::Rescale(dpi);
    for (const auto& child : children_) child->Rescale(dpi);
    if (window_) InvalidateRect(window_, nullptr, TRUE);
}

LRESULT CALLBACK Panel::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        // The parameter was passed as a WinControl*, so it is cast back through that type before
        // the down-cast. Setting window_ here makes it valid for messages that arrive before
        // creation returns.
        static_cast<Panel*>(static_cast<WinControl*>(create->lpCreateParams))->window_ = window;
    }
    return SubclassProc(window, message, wParam, lParam);
}

LRESULT Panel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // WM_PAINT fills every pixel from its off-screen canvas, so no separate erase is done.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PaintScope paint(window_);
        // Nothing to draw where child windows cover all of it (the form under its page).
        RECT uncovered;
        if (GetClipBox(paint.Dc(), &uncovered) == NULLREGION) return 0;
        RECT client;
        GetClientRect(window_, &client);
        // Painted off screen first, so that pictures and labels never flicker.
        MemoryDc canvas(paint.Dc(), client.right, client.bottom);
        PaintContent(canvas.Dc());
        BitBlt(paint.Dc(), 0, 0, client.right, client.bottom, canvas.Dc(), 0, 0, SRCCOPY);
        return 0;
    }
    case WM_COMMAND:
        if (lParam) {
            // A non-zero lParam is the child window that sent the command, and its control gets
            // the code from the high word. Commands with lParam zero go to DefWindowProcW.
            if (WinControl* child = FromHandle(HWND(lParam))) child->OnCommand(HIWORD(wParam));
            return 0;
        }
        break;
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (WinControl* child = FromHandle(item.hwndItem)) child->DrawItem(item);
        return TRUE;
    }
    case WM_CONTEXTMENU: OnContextMenu(HWND(wParam), lParam); return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN: return OnControlColor(HDC(wParam), HWND(lParam));
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // Graphic controls never take the focus: a press only captures the mouse.
        pressed_ = GraphicAt({short(LOWORD(lParam)), short(HIWORD(lParam))});
        if (pressed_) {
            SetCapture(window_);
            pressed_->SetPressed(true);
        }
        return 0;
    case WM_MOUSEMOVE:
        if (pressed_) pressed_->SetPressed(GraphicAt({short(LOWORD(lParam)), short(HIWORD(lParam))}) == pressed_);
        return 0;
    case WM_LBUTTONUP: {
        Control* released = GraphicAt({short(LOWORD(lParam)), short(HIWORD(lParam))});
        Control* pressed = pressed_;
        // Release runs before Click, so the capture and pressed look are undone first. A click
        // fires only when the release lands on the control that was pressed.
        Release();
        if (pressed && pressed == released) pressed->Click();
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Losing the capture to another window cancels the press without a click.
        if (pressed_ && HWND(lParam) != window_) {
            pressed_->SetPressed(false);
            pressed_ = nullptr;
        }
        return 0;
    default: break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void Panel::PaintContent(HDC dc) {
    RECT client;
    GetClientRect(window_, &client);
    const Color background = look_.background == kNoColor ? kFaceColor : look_.background;
    FillRect(dc, &client, BrushOf(background));
    if (look_.raised) DrawEdge(dc, &client, BDR_RAISEDINNER, BF_RECT);
    for (const auto& child : children_) {
        if (!child->Handle() && child->Visible()) child->Paint(dc);
    }
}

void Panel::Release() {
    Control* pressed = pressed_;
    // pressed_ is cleared first, so the WM_CAPTURECHANGED that ReleaseCapture sends finds no press
    // left to undo.
    pressed_ = nullptr;
    if (pressed) pressed->SetPressed(false);
    if (GetCapture() == window_) ReleaseCapture();
}

void Panel::OnContextMenu(HWND childWindow, LPARAM where) {
    WinControl* child = FromHandle(childWindow);
    if (!child || !child->ContextMenu()) {
        // Not ours to answer: the panel's own parent may have a menu for it.
        if (parent_) SendMessageW(parent_->Handle(), WM_CONTEXTMENU, WPARAM(childWindow), where);
        return;
    }
    POINT point{short(LOWORD(where)), short(HIWORD(where))};
    // From the keyboard the position is (-1, -1), which 64-bit Windows may hand over in the
    // low 32 bits only: opened at the control's top-left corner.
    if (point.x == -1 && point.y == -1) {
        point = {0, 0};
        ClientToScreen(childWindow, &point);
    }
    child->ContextMenu()->Popup(childWindow, point);
}

Control* Panel::GraphicAt(POINT point) const {
    // Searched from the last child back, so where graphic controls overlap, the one painted on top
    // wins. Only visible windowless children with an onClick count.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        const auto& child = *it;
        if (child->Handle() || !child->Visible() || !child->onClick) continue;
        RECT area = child->Bounds().Rect();
        if (PtInRect(&area, point)) return child.get();
    }
    return nullptr;
}

// Falls back for the background from the child's look, to the window colour for edit fields, to
// the panel's colour, and then to the face colour. Returns 0 for a window that belongs to no known
// control.
LRESULT Panel::OnControlColor(HDC dc, HWND childWindow) {
    WinControl* child = FromHandle(childWindow);
    if (!child) return 0;
    const Look& look = child->Appearance();
    Color background = look.background;
    // Edit fields stay white when read-only, instead of taking the panel's colour.
    if (background == kNoColor && dynamic_cast<Edit*>(child)) background = kWindowColor;
    if (background == kNoColor) background = look_.background == kNoColor ? kFaceColor : look_.background;
    SetBkColor(dc, Resolve(background));
    SetTextColor(dc, Resolve(look.textColor == kNoColor ? kWindowTextColor : look.textColor));
    return reinterpret_cast<LRESULT>(BrushOf(background));
}

}  // namespace vel::ui
