/*
 * Drives the wizard from outside through its Win32 windows, as a user would. Start launches the
 * program and finds its main window by caption; every later call works on that process and window.
 * CurrentPage tells pages apart by which marker button is visible, so callers wait for a page
 * before asking for its buttons or fields. Fields are found by their on-screen position, and
 * message boxes are the process's dialog-class top windows. The run ends with Close or
 * WaitForExit.
 */
#include "e2e/WizardApp.h"

#include <algorithm>

namespace e2e {
namespace {

// The button that only its page has.
struct PageMark {
    Page page;
    const wchar_t* button;
};
// CurrentPage checks these in array order and returns the first visible one, so if two marks
// showed at once the earlier entry would win.
constexpr PageMark kPageMarks[] = {
    {Page::Welcome, L"Начать установку"},         {Page::Check, L"Перепроверить"},
    {Page::Connection, L"Проверить подключение"}, {Page::Install, L"Установить"},
    {Page::Finish, L"Открыть панель управления"},
};

// FindBox reads the box's message through GetDlgItem with this id.
constexpr int kMessageTextId = 0xFFFF;  // the text of a system message box

// FindBox stores this result as the box's error flag. It is true only for a visible SS_ICON static
// that actually holds an icon, because the empty icon place exists in every box.
bool HasIconChild(HWND box) {
    for (HWND child : Descendants(box)) {
        // The icon place of a system box is there in every box; only a box with an icon fills it.
        if (ClassOf(child) == L"Static" && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
            IsWindowVisible(child) && SendMessageW(child, STM_GETICON, 0, 0) != 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Makes two calls: the first only measures the UTF-8 byte count, the second fills a buffer of that
// size. For example, L"Я" becomes 2 bytes. Empty input returns at once.
std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

// Gives the page names used in failure messages.
const char* NameOf(Page page) {
    switch (page) {
    case Page::Welcome: return "welcome";
    case Page::Check: return "system check";
    case Page::Connection: return "connection";
    case Page::Install: return "install";
    case Page::Finish: return "finish";
    case Page::None: break;
    }
    return "none";
}

WizardApp WizardApp::Start(const std::wstring& program) {
    // Started in its own folder, as a double click on it does.
    Process process = Process::Start(program, L"", program.substr(0, program.find_last_of(L'\\')));
    if (!process.Handle()) throw Failure("velsetup.exe did not start: " + Utf8(program));
    // Waits up to 30 s for input idle, then polls for a caption match. If several windows match,
    // the last one listed wins. Polling also stops if the process exits, which leads to the "did
    // not appear" failure.
    WaitForInputIdle(process.Handle(), 30000);
    HWND window = nullptr;
    WaitUntil(
        [&] {
            for (HWND top : TopWindows(process.Id())) {
                if (TextOf(top).starts_with(kWindowCaptionStart)) window = top;
            }
            return window != nullptr || !process.Running();
        },
        30s);
    if (!window) throw Failure("the wizard window did not appear");
    return WizardApp(std::move(process), window);
}

// Returns None when no marker button is visible, as can happen while one page gives way to the
// next.
Page WizardApp::CurrentPage() const {
    for (const auto& mark : kPageMarks) {
        if (FindVisible(window_, L"Button", mark.button)) return mark.page;
    }
    return Page::None;
}

void WizardApp::WaitForPage(Page page, std::chrono::milliseconds timeout) const {
    // Checks the page again after the wait, because the wait can also end when the process exits.
    // In the message, a gone process overrides the page name and any box text.
    if (!WaitUntil([&] { return CurrentPage() == page || !process_.Running(); }, timeout) || CurrentPage() != page) {
        std::string seen = NameOf(CurrentPage());
        if (const auto box = FindBox()) seen += ", with a box saying \"" + Utf8(box->text) + "\"";
        if (!process_.Running()) seen = "the wizard gone";
        throw Failure(std::string("expected the ") + NameOf(page) + " page, saw " + seen);
    }
}

HWND WizardApp::Button(const std::wstring& caption) const {
    HWND button = FindVisible(window_, L"Button", caption);
    if (!button) throw Failure("no button \"" + Utf8(caption) + "\" on the " + NameOf(CurrentPage()) + " page");
    return button;
}

bool WizardApp::ButtonEnabled(const std::wstring& caption) const { return IsWindowEnabled(Button(caption)) != FALSE; }

void WizardApp::Click(const std::wstring& caption) const {
    HWND button = Button(caption);
    if (!e2e::Click(button)) {
        throw Failure("the button \"" + Utf8(caption) + "\" cannot be clicked: " + DescribeWindowAtCentre(button));
    }
}

// Gives the page that holds the button, so field searches stay inside that page.
HWND WizardApp::PageOf(const std::wstring& caption) const { return GetParent(Button(caption)); }

ConnectionFields WizardApp::Fields() const {
    std::vector<HWND> edits;
    for (HWND child : Descendants(PageOf(L"Проверить подключение"))) {
        if (ClassOf(child) == L"Edit" && IsWindowVisible(child)) edits.push_back(child);
    }
    if (edits.size() != 6)
        throw Failure("the connection page shows " + std::to_string(edits.size()) + " fields, not 6");
    auto box = [](HWND edit) {
        RECT r{};
        GetWindowRect(edit, &r);
        return r;
    };
    // The left column (the account frame) before the right one, each from the top down.
    LONG leftmost = box(edits[0]).left;
    for (HWND edit : edits) leftmost = std::min(leftmost, box(edit).left);
    std::sort(edits.begin(), edits.end(), [&](HWND a, HWND b) {
        const RECT ra = box(a), rb = box(b);
        const bool leftA = ra.left < leftmost + 50, leftB = rb.left < leftmost + 50;
        if (leftA != leftB) return leftA;
        return ra.top < rb.top;
    });
    return {edits[0], edits[1], edits[2], edits[3], edits[4], edits[5]};
}

// Returns the two visible install-page fields, upper first.
std::pair<HWND, HWND> WizardApp::FolderFields() const {
    std::vector<HWND> edits;
    for (HWND child : Descendants(PageOf(L"Установить"))) {
        if (ClassOf(child) == L"Edit" && IsWindowVisible(child)) edits.push_back(child);
    }
    if (edits.size() != 2) throw Failure("the install page shows " + std::to_string(edits.size()) + " fields, not 2");
    std::sort(edits.begin(), edits.end(), [](HWND a, HWND b) {
        RECT ra{}, rb{};
        GetWindowRect(a, &ra);
        GetWindowRect(b, &rb);
        return ra.top < rb.top;
    });
    return {edits[0], edits[1]};
}

// Returns the first visible auto check box on the install page.
HWND WizardApp::DriverCheckBox() const {
    for (HWND child : Descendants(PageOf(L"Установить"))) {
        if (ClassOf(child) == L"Button" && IsWindowVisible(child) &&
            (GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_AUTOCHECKBOX) {
            return child;
        }
    }
    throw Failure("the install page has no check box");
}

// Takes the first dialog-class top window of the process. A title other than the application title
// throws here, even while WaitForBox is polling.
std::optional<Box> WizardApp::FindBox() const {
    for (HWND top : TopWindows(process_.Id())) {
        if (ClassOf(top) != L"#32770") continue;
        Box box;
        box.window = top;
        if (HWND text = GetDlgItem(top, kMessageTextId)) box.text = TextOf(text);
        box.error = HasIconChild(top);
        if (TextOf(top) != kApplicationTitle) {
            throw Failure("a box with the title \"" + Utf8(TextOf(top)) + "\" instead of the application title");
        }
        return box;
    }
    return std::nullopt;
}

Box WizardApp::WaitForBox(std::chrono::milliseconds timeout) const {
    std::optional<Box> box;
    WaitUntil([&] { return (box = FindBox()).has_value() || !process_.Running(); }, timeout);
    if (!box) {
        // Whole seconds only: a timeout of 1500 ms reads "1 s".
        throw Failure(process_.Running() ? "no message box within " + std::to_string(timeout.count() / 1000) + " s"
                                         : "the wizard ended instead of showing a message box");
    }
    return *box;
}

void WizardApp::Answer(const Box& box) const {
    HWND ok = GetDlgItem(box.window, IDOK);
    // Falls back to a visible button captioned OK when the box has no IDOK control.
    if (!ok) ok = FindVisible(box.window, L"Button", L"OK");
    // A box that came up while the user worked in another window may lie behind it: the user
    // brings it to the front first.
    if (!WaitUntil([&] { return e2e::Click(ok); }, 2s)) {
        // Clicks are tried for 2 s, then for 5 more after the box is raised. The box counts as
        // answered only once it is destroyed or hidden within 10 s.
        SetWindowPos(box.window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        if (!WaitUntil([&] { return e2e::Click(ok); }, 5s)) {
            throw Failure("the OK button of the box cannot be clicked: " + DescribeWindowAtCentre(ok));
        }
    }
    if (!WaitUntil([&] { return !IsWindow(box.window) || !IsWindowVisible(box.window); }, 10s)) {
        throw Failure("the box stayed open after OK");
    }
}

// Captures the union of the main window and every dialog box of the process, so a box lying
// outside the window still appears in the picture.
Picture WizardApp::Shot() const {
    RECT area{};
    GetWindowRect(window_, &area);
    for (HWND top : TopWindows(process_.Id())) {
        if (ClassOf(top) != L"#32770") continue;
        RECT box{};
        GetWindowRect(top, &box);
        UnionRect(&area, &area, &box);
    }
    return CaptureScreen(area);
}

DWORD WizardApp::Close(std::chrono::milliseconds timeout) {
    // Posts the same close command as the title-bar close button, then returns the exit code, or
    // throws if the wizard does not end in time.
    PostMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
    return WaitForExit(timeout);
}

DWORD WizardApp::WaitForExit(std::chrono::milliseconds timeout) const {
    const auto code = process_.WaitForExit(timeout);
    if (!code) throw Failure("the wizard did not end within " + std::to_string(timeout.count() / 1000) + " s");
    return *code;
}

}  // namespace e2e
