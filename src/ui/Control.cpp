/*
 * Base behaviour shared by the widget layer's controls: a plain Control keeps its text, state and
 * boxes in fields and repaints its rectangle of the parent's window when they change, while
 * WinControl hands the same state to a real window once one exists and reads it back from that
 * window. Each control keeps two boxes: the design box at 96 dpi and the pixel box. SetBounds
 * derives the design box from pixels, and Rescale derives the pixels from the design box.
 * CreateHandle stores the control in GWLP_USERDATA so that FromHandle and SubclassProc can find
 * it. System controls are subclassed so that their messages pass through HandleMessage before the
 * class procedure.
 */
#include "ui/Control.h"

#include <map>

#include "ui/Accessible.h"
#include "ui/Application.h"
#include "ui/Panel.h"
#include "ui/PopupMenu.h"

namespace vel::ui {

// A colour with the top bit set is a system colour index in its low byte, looked up on every call
// so that it follows the current system colours; any other value is already a COLORREF.
COLORREF Resolve(Color color) {
    if (color & 0x80000000u) return GetSysColor(int(color & 0xFF));
    return COLORREF(color);
}

// System colour brushes belong to the system. Every other colour gets one brush, made on its first
// request and kept in the map, so later calls return the same handle and it is never deleted.
HBRUSH BrushOf(Color color) {
    if (color & 0x80000000u) return GetSysColorBrush(int(color & 0xFF));
    static std::map<Color, HBRUSH> brushes;  // a handful, kept until the program ends
    auto [entry, added] = brushes.try_emplace(color, nullptr);
    if (added) entry->second = CreateSolidBrush(COLORREF(color));
    return entry->second;
}

// The control takes its parent's dpi, or 96 with no parent, and scales the given design box into
// pixels. At 144 dpi the design box {10, 10, 25, ...} gives left 15 and right edge ScaleEdge(35) =
// 53, so the width is 38.
Control::Control(std::string name, Panel* parent, const Box& box, std::wstring text, const Look& look)
    : name_(std::move(name)),
      parent_(parent),
      dpi_(parent ? parent->Dpi() : kDesignDpi),
      design_(box),
      box_(ScaleBox(box, dpi_)),
      text_(std::move(text)),
      look_(look) {}

// The parent is invalidated before and after the move, so the pixels the control leaves are
// repainted as well as the ones it covers. The design box is rebuilt from the new pixels, so a
// later Rescale starts from the moved box.
void Control::SetBounds(const Box& box) {
    InvalidateArea();
    box_ = box;
    design_ = UnscaleBox(box, dpi_);
    InvalidateArea();
}

// Pixels always come from the design box and never from the previous pixel box, so moving between
// scales several times does not pile up rounding.
void Control::Rescale(int dpi) {
    dpi_ = dpi;
    box_ = ScaleBox(design_, dpi);
}

// An unchanged state returns early, so no repaint is triggered.
void Control::SetVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    InvalidateArea();
}

// The check climbs the parent panels; only the top of the chain asks the system whether its window
// is shown.
bool Control::Showing() const {
    if (!Visible()) return false;
    if (parent_) return parent_->Showing();
    return IsWindowVisible(Handle()) != FALSE;
}

void Control::SetEnabled(bool enabled) {
    enabled_ = enabled;
    InvalidateArea();
}

void Control::SetText(const std::wstring& text) {
    text_ = text;
    InvalidateArea();
}

// A hidden or disabled control reports false and does not run onClick. A control with no onClick
// still reports true.
bool Control::Click() {
    if (!Showing() || !Enabled()) return false;
    if (onClick) Application::Current().Guard(onClick);
    return true;
}

// A graphic control has no window of its own, so its rectangle of the parent's window is
// invalidated instead. Before the parent has a window there is nothing to invalidate.
void Control::InvalidateArea() const {
    if (!parent_ || !parent_->Handle()) return;
    RECT area = box_.Rect();
    InvalidateRect(parent_->Handle(), &area, TRUE);
}

WinControl::~WinControl() {
    if (window_) {
        // The object is half gone: its window must not reach it any more.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        // The class's own procedure is put back, so the destroy messages get the system control's
        // handling rather than the default procedure.
        if (classProc_) SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(classProc_));
        DestroyWindow(window_);
    }
}

// State set before the window existed becomes the window's starting style. box_ is already in
// pixels at the control's dpi.
void WinControl::CreateHandle(const wchar_t* windowClass, DWORD style, DWORD exStyle, HWND parentWindow,
                              void* createParam) {
    if (visible_) style |= WS_VISIBLE;
    if (!enabled_) style |= WS_DISABLED;
    if (parentWindow) style |= WS_CHILD;
    window_ = CreateWindowExW(exStyle, windowClass, text_.c_str(), style, box_.left, box_.top, box_.width, box_.height,
                              parentWindow, nullptr, GetModuleHandleW(nullptr), createParam);
    if (parentWindow) {
        // Our own window classes keep `this` from WM_NCCREATE; the system's controls get it here.
        if (!GetWindowLongPtrW(window_, GWLP_USERDATA)) {
            SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        }
        // Child windows get the control's font at its dpi.
        SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
        // The system's controls pass through HandleMessage, so that they answer screen readers too.
        if (!createParam) Subclass();
    }
}

WinControl* WinControl::FromHandle(HWND window) {
    // Every window of this layer keeps its control in GWLP_USERDATA; the system's own
    // windows leave it empty.
    if (!window) return nullptr;
    return reinterpret_cast<WinControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

WinControl* WinControl::Focused() { return FromHandle(GetFocus()); }

// IsChild counts focus held by a window nested inside this one.
bool WinControl::HoldsFocus() const {
    const HWND focus = GetFocus();
    return window_ && focus && (focus == window_ || IsChild(window_, focus));
}

void WinControl::FocusHereOrNext() {
    if (!window_) return;
    if (IsWindowVisible(window_) && IsWindowEnabled(window_)) {
        SetFocus(window_);
        return;
    }
    // The search in keyboard order skips hidden and disabled windows, and starts after this one
    // whether or not it is shown.
    const HWND next = GetNextDlgTabItem(GetAncestor(window_, GA_ROOT), window_, FALSE);
    // A result that is this window again, hidden or disabled leaves the focus where it is.
    if (next && next != window_ && IsWindowVisible(next) && IsWindowEnabled(next)) SetFocus(next);
}

PopupMenu& WinControl::SetPopupMenu(std::unique_ptr<PopupMenu> menu) {
    popupMenu_ = std::move(menu);
    return *popupMenu_;
}

// classProc_ also marks the window as subclassed, so a second call does nothing. It keeps the
// procedure that SetWindowLongPtrW returns, for HandleMessage and the destructor.
void WinControl::Subclass() {
    if (classProc_) return;
    classProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WinControl::SubclassProc)));
}

LRESULT CALLBACK WinControl::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // No control is found before CreateHandle stores it and after the destructor clears it; those
    // messages go to the default procedure.
    auto* self = reinterpret_cast<WinControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    return Application::Dispatch([&] {
        if (message == WM_GETOBJECT) {
            // A nonzero answer is the accessible object and ends the message. Zero lets the
            // control handle WM_GETOBJECT as any other message.
            if (const LRESULT answer = AnswerAccessibleObject(window, wParam, lParam)) return answer;
        }
        return self->HandleMessage(message, wParam, lParam);
    });
}

LRESULT WinControl::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Subclassed system controls fall back to their class procedure. Windows of the layer's own
    // classes fall back to the default procedure.
    if (classProc_) return CallWindowProcW(classProc_, window_, message, wParam, lParam);
    return DefWindowProcW(window_, message, wParam, lParam);
}

// No parent invalidation is needed here: MoveWindow with TRUE repaints the window itself.
void WinControl::SetBounds(const Box& box) {
    box_ = box;
    design_ = UnscaleBox(box, dpi_);
    if (window_) MoveWindow(window_, box.left, box.top, box.width, box.height, TRUE);
}

void WinControl::MakeWindows() {
    // Returns early when the window already exists, or when the parent still has none; a later
    // call after the parent's window appears does the work.
    if (window_ || !parent_ || !parent_->Handle()) return;
    MakeWindow();
    // The window is made before PlaceInOrder, so the parent can order a window that exists.
    parent_->PlaceInOrder(*this);
}

void WinControl::Rescale(int dpi) {
    Control::Rescale(dpi);
    if (!window_) return;
    // The font is only sent to child windows, matching CreateHandle.
    if (parent_) SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
    MoveWindow(window_, box_.left, box_.top, box_.width, box_.height, TRUE);
}

// Once the window exists its style is the truth, so a ShowWindow made elsewhere is seen too.
bool WinControl::Visible() const { return window_ ? (GetWindowLongW(window_, GWL_STYLE) & WS_VISIBLE) != 0 : visible_; }

void WinControl::SetVisible(bool visible) {
    visible_ = visible;
    // SW_SHOWNA shows the window without activating it or taking focus.
    if (window_) ShowWindow(window_, visible ? SW_SHOWNA : SW_HIDE);
}

bool WinControl::Enabled() const { return window_ ? IsWindowEnabled(window_) != FALSE : enabled_; }

void WinControl::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (window_) EnableWindow(window_, enabled);
}

std::wstring WinControl::Text() const {
    if (!window_) return text_;
    // One extra character leaves room for the terminator. The string is then cut to the count
    // actually copied.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window_)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window_, text.data(), int(text.size()))));
    return text;
}

void WinControl::SetText(const std::wstring& text) {
    text_ = text;
    if (window_) SetWindowTextW(window_, text.c_str());
}

void WinControl::Repaint() {
    if (!window_) return;
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
}

}  // namespace vel::ui
