/*
 * Implements the wizard's modal boxes. The notice, the error and the Yes/No question are
 * MessageBoxW calls owned by BoxOwner and titled with the application title. The input box is its
 * own window: the constructor registers its class once, creates it hidden with its children, and
 * passes the object to the window procedure. Run disables the owner, shows the box and pumps
 * messages until OK, Cancel or close sets done_. It then re-enables the owner, destroys the box
 * and returns the text.
 */
#include "ui/Dialogs.h"

#include <windows.h>

#include "ui/Application.h"
#include "ui/Caption.h"
#include "ui/Control.h"
#include "ui/Dpi.h"
#include "ui/Font.h"

namespace vel::ui {
namespace {

// Every box is modal to the main window, whichever window is active when it comes up (the
// user may have gone to another program during a long wait): owned by it, which keeps the
// box above it and disables it while the box is open.
HWND BoxOwner() {
    // The owner is the main window when there is one, else the active window, else the
    // application's own handle.
    Application& application = Application::Current();
    if (HWND main = application.MainWindow()) return main;
    HWND active = GetActiveWindow();
    return active ? active : application.Handle();
}

// The input box: a small modal window with its own message loop.
class InputBoxWindow {
public:
    InputBoxWindow(const std::wstring& caption, const std::wstring& prompt, const std::wstring& initial)
        : result_(initial) {
        // A function-local static registers the class once per process; every later input box
        // reuses it.
        static const ATOM windowClass = [] {
            WNDCLASSEXW c{};
            c.cbSize = sizeof(c);
            c.lpfnWndProc = Proc;
            c.hInstance = GetModuleHandleW(nullptr);
            c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            c.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
            c.lpszClassName = L"VelSetupInputBox";
            return RegisterClassExW(&c);
        }();
        (void)windowClass;
        owner_ = BoxOwner();
        // Laid out at 96 dpi, and scaled like the form's boxes at the owner's scale.
        const int dpi = WindowDpi(owner_);
        // Design coordinates are scaled like form boxes. At 120 dpi, at(300) = (2*300*120 + 96) /
        // 192 = 375.
        auto at = [dpi](int value) { return ScaleEdge(value, dpi); };
        const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME;
        const RECT frame = FrameAt(style, WS_EX_DLGMODALFRAME, dpi);
        // The client area is 300 by 105 design pixels. FrameAt adds the caption and border for
        // this style at this dpi, so the client area comes out exact.
        const int width = at(300) + frame.right - frame.left;
        const int height = at(105) + frame.bottom - frame.top;
        // The window is centred on the primary screen and created without WS_VISIBLE, so it stays
        // hidden until Run. `this` reaches Proc through WM_NCCREATE.
        window_ =
            CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, L"VelSetupInputBox", caption.c_str(), style,
                            (GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2,
                            width, height, owner_, nullptr, GetModuleHandleW(nullptr), this);
        HFONT font = GetFont(FontKind::Window, dpi);
        // Each child is placed in design coordinates, scaled to the box's dpi and given its font.
        // Its id (100 for the edit, IDOK, IDCANCEL) is what Proc tests in WM_COMMAND.
        auto child = [&](const wchar_t* cls, const std::wstring& text, DWORD childStyle, int x, int y, int w, int h,
                         int id, DWORD exStyle = 0) {
            const Box box = ScaleBox({x, y, w, h}, dpi);
            HWND control = CreateWindowExW(exStyle, cls, text.c_str(), WS_CHILD | WS_VISIBLE | childStyle, box.left,
                                           box.top, box.width, box.height, window_,
                                           reinterpret_cast<HMENU>(INT_PTR(id)), GetModuleHandleW(nullptr), nullptr);
            SendMessageW(control, WM_SETFONT, WPARAM(font), TRUE);
            return control;
        };
        child(L"STATIC", prompt, 0, 8, 8, 284, 14, 0);
        edit_ = child(L"EDIT", initial, WS_TABSTOP | ES_AUTOHSCROLL, 8, 26, 284, 21, 100, WS_EX_CLIENTEDGE);
        // The 255-character limit matches the 256-character buffer that Proc reads it into.
        SendMessageW(edit_, EM_LIMITTEXT, 255, 0);
        // BS_DEFPUSHBUTTON makes Enter, handled by IsDialogMessageW, act as OK.
        child(L"BUTTON", Caption(TextId::InputBoxOkButton), WS_TABSTOP | BS_DEFPUSHBUTTON, 136, 68, 75, 25, IDOK);
        child(L"BUTTON", Caption(TextId::InputBoxCancelButton), WS_TABSTOP, 217, 68, 75, 25, IDCANCEL);
    }

    std::wstring Run() {
        // Left disabled afterwards when it already was (a box over a box).
        const bool ownerWasEnabled = owner_ && !EnableWindow(owner_, FALSE);
        ShowWindow(window_, SW_SHOW);
        SetFocus(edit_);
        // All the initial text is selected, so typing replaces it.
        SendMessageW(edit_, EM_SETSEL, 0, -1);
        MSG message;
        while (!done_) {
            const BOOL got = GetMessageW(&message, nullptr, 0, 0);
            if (got == 0) {
                // The program is to end: the box ends as Cancel does, and the quit stays for
                // the event loop that ends the program.
                PostQuitMessage(int(message.wParam));
                break;
            }
            if (got < 0) break;
            // IsDialogMessageW provides Tab between the controls, and Enter and Esc as OK and
            // Cancel.
            if (IsDialogMessageW(window_, &message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (ownerWasEnabled) EnableWindow(owner_, TRUE);
        DestroyWindow(window_);
        // The owner is activated after the box is gone, so the user is back where they were.
        if (owner_) SetActiveWindow(owner_);
        return result_;
    }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              LONG_PTR(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        }
        // Messages that arrive before WM_NCCREATE find no object and go to the default procedure.
        auto* self = reinterpret_cast<InputBoxWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
            if (LOWORD(wParam) == IDOK) {
                // Only OK copies the edit text. Cancel and close leave result_ at the initial
                // text.
                wchar_t text[256] = {};
                GetWindowTextW(self->edit_, text, 256);
                self->result_ = text;
                self->done_ = true;
                return 0;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                self->done_ = true;
                return 0;
            }
        }
        // WM_CLOSE is not passed on, so the window is not destroyed here; Run destroys it after
        // its loop.
        if (self && message == WM_CLOSE) {
            self->done_ = true;
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND owner_ = nullptr;
    HWND window_ = nullptr;
    HWND edit_ = nullptr;
    std::wstring result_;
    bool done_ = false;
};

}  // namespace

void SystemDialogs::ShowMessage(const std::wstring& text) {
    MessageBoxW(BoxOwner(), text.c_str(), Application::Current().Title().c_str(), MB_OK);
}

void SystemDialogs::ShowError(const std::wstring& text) {
    MessageBoxW(BoxOwner(), text.c_str(), Application::Current().Title().c_str(), MB_OK | MB_ICONERROR);
}

bool SystemDialogs::Confirm(const std::wstring& text) {
    // MB_DEFBUTTON2 makes No the default, so pressing Enter alone answers false.
    return MessageBoxW(BoxOwner(), text.c_str(), Application::Current().Title().c_str(),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

std::wstring SystemDialogs::InputBox(const std::wstring& caption, const std::wstring& prompt,
                                     const std::wstring& initial) {
    // The temporary box lives until Run has returned the text.
    return InputBoxWindow(caption, prompt, initial).Run();
}

}  // namespace vel::ui
