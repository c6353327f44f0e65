#include "e2e/Desktop.h"

#include <cwctype>
#include <memory>
#include <thread>
#include <utility>

namespace e2e {
namespace {

struct DcReleaser {
    void operator()(HDC dc) const { ReleaseDC(nullptr, dc); }
};
struct DcDeleter {
    void operator()(HDC dc) const { DeleteDC(dc); }
};
struct ObjectDeleter {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};

bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    }
    return true;
}

LPARAM Point(int x, int y) { return MAKELPARAM(x, y); }

}  // namespace

Process::Process(Process&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), id_(std::exchange(other.id_, 0)) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        if (handle_) CloseHandle(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

Process::~Process() {
    if (handle_) CloseHandle(handle_);
}

Process Process::Start(const std::wstring& program, const std::wstring& arguments, const std::wstring& folder) {
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // Without the driver's console, as when started from the desktop: the console programs it
    // starts in turn get console windows of their own.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
        return {};
    }
    CloseHandle(info.hThread);
    return Process(info.hProcess, info.dwProcessId);
}

bool Process::Running() const { return handle_ && WaitForSingleObject(handle_, 0) == WAIT_TIMEOUT; }

std::optional<DWORD> Process::WaitForExit(std::chrono::milliseconds timeout) const {
    if (!handle_ || WaitForSingleObject(handle_, DWORD(timeout.count())) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(handle_, &code);
    return code;
}

void Process::Kill() {
    if (Running()) {
        TerminateProcess(handle_, 1);
        WaitForSingleObject(handle_, 5000);
    }
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

std::wstring TextOf(HWND window) {
    // WM_GETTEXT reaches another process's controls as well, edit fields included.
    const auto length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(std::size_t(length) + 1, L'\0');
    const auto copied = SendMessageW(window, WM_GETTEXT, WPARAM(text.size()), LPARAM(text.data()));
    text.resize(std::size_t(copied));
    return text;
}

DWORD ProcessOf(HWND window) {
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    return id;
}

std::vector<HWND> TopWindows(DWORD processId) {
    struct Search {
        DWORD processId;
        std::vector<HWND> found;
    } search{processId, {}};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(context);
            if (IsWindowVisible(window) && (s.processId == 0 || ProcessOf(window) == s.processId)) {
                s.found.push_back(window);
            }
            return TRUE;
        },
        LPARAM(&search));
    return search.found;
}

std::vector<HWND> Descendants(HWND root) {
    std::vector<HWND> found;
    EnumChildWindows(
        root,
        [](HWND window, LPARAM context) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
            return TRUE;
        },
        LPARAM(&found));
    return found;
}

HWND FindVisible(HWND root, const std::wstring& windowClass, const std::wstring& text) {
    for (HWND window : Descendants(root)) {
        if (IsWindowVisible(window) && EqualNoCase(ClassOf(window), windowClass) && TextOf(window) == text) {
            return window;
        }
    }
    return nullptr;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds step) {
    const auto end = Clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(step);
    }
}

RECT ClientRectOnScreen(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

bool Click(HWND control) {
    if (!control || !IsWindowVisible(control) || !IsWindowEnabled(control)) return false;
    RECT client{};
    GetClientRect(control, &client);
    POINT centre{client.right / 2, client.bottom / 2};
    POINT onScreen = centre;
    ClientToScreen(control, &onScreen);
    if (WindowFromPoint(onScreen) != control) return false;  // something else lies on top of it
    PostMessageW(control, WM_MOUSEMOVE, 0, Point(centre.x, centre.y));
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, Point(centre.x, centre.y));
    PostMessageW(control, WM_LBUTTONUP, 0, Point(centre.x, centre.y));
    return true;
}

std::string DescribeWindowAtCentre(HWND control) {
    RECT client{};
    GetClientRect(control, &client);
    POINT centre{client.right / 2, client.bottom / 2};
    ClientToScreen(control, &centre);
    HWND found = WindowFromPoint(centre);
    auto narrow = [](const std::wstring& text) {
        std::string out;
        for (wchar_t c : text) out += c < 128 ? char(c) : '?';
        return out;
    };
    return "at (" + std::to_string(centre.x) + "," + std::to_string(centre.y) + ") lies " +
           (found ? narrow(ClassOf(found)) + " \"" + narrow(TextOf(found)) + "\" of process " +
                        std::to_string(ProcessOf(found))
                  : std::string("nothing")) +
           "; the control is " + (IsWindowVisible(control) ? "visible" : "hidden") + " and " +
           (IsWindowEnabled(control) ? "enabled" : "disabled");
}

void PressKey(HWND window, UINT virtualKey) {
    // The receiving program's message loop makes the character of the key (TranslateMessage),
    // as it does for a key of the keyboard.
    const UINT scan = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    PostMessageW(window, WM_KEYDOWN, virtualKey, LPARAM(1 | (scan << 16)));
    PostMessageW(window, WM_KEYUP, virtualKey, LPARAM(1 | (scan << 16) | (1u << 30) | (1u << 31)));
}

void Type(HWND control, const std::wstring& text) {
    for (const wchar_t character : text) PostMessageW(control, WM_CHAR, character, 1);
}

void Clear(HWND edit) {
    // Each Backspace is let through before the next: the character that a key makes comes
    // behind whatever was queued meanwhile.
    PressKey(edit, VK_END);
    for (std::size_t length = TextOf(edit).size(); length > 0; --length) {
        PressKey(edit, VK_BACK);
        WaitUntil([&] { return TextOf(edit).size() < length; }, 5s, 5ms);
    }
}

COLORREF Picture::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
    const std::uint8_t* p = &bgr[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
    return RGB(p[2], p[1], p[0]);
}

int Picture::Count(const RECT& area, COLORREF colour) const {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (Pixel(x, y) == colour) ++count;
        }
    }
    return count;
}

Picture CaptureScreen(const RECT& area) {
    Picture picture;
    picture.width = area.right - area.left;
    picture.height = area.bottom - area.top;
    if (picture.width <= 0 || picture.height <= 0) return {};
    const std::unique_ptr<HDC__, DcReleaser> screen(GetDC(nullptr));
    const std::unique_ptr<HDC__, DcDeleter> memory(CreateCompatibleDC(screen.get()));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const std::unique_ptr<void, ObjectDeleter> bitmap(
        CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits) return {};
    const HGDIOBJ old = SelectObject(memory.get(), bitmap.get());
    BitBlt(memory.get(), 0, 0, picture.width, picture.height, screen.get(), area.left, area.top, SRCCOPY);
    GdiFlush();
    SelectObject(memory.get(), old);
    const std::size_t stride = (std::size_t(picture.width) * 3 + 3) & ~std::size_t(3);
    picture.bgr.resize(std::size_t(picture.width) * std::size_t(picture.height) * 3);
    for (int y = 0; y < picture.height; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(bits) + stride * std::size_t(y);
        std::copy(row, row + std::size_t(picture.width) * 3,
                  picture.bgr.begin() + std::ptrdiff_t(y) * picture.width * 3);
    }
    return picture;
}

bool SaveBmp(const Picture& picture, const std::wstring& path) {
    const DWORD stride = (DWORD(picture.width) * 3 + 3) & ~DWORD(3);
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = picture.width;
    header.biHeight = -picture.height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = stride * DWORD(picture.height);
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + header.biSizeImage;
    const std::unique_ptr<void, HandleCloser> out(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (out.get() == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(out.get(), &file, sizeof file, &written, nullptr) &&
              WriteFile(out.get(), &header, sizeof header, &written, nullptr);
    const std::vector<std::uint8_t> padding(stride - DWORD(picture.width) * 3, 0);
    for (int y = 0; ok && y < picture.height; ++y) {
        ok = WriteFile(out.get(), &picture.bgr[std::size_t(y) * std::size_t(picture.width) * 3],
                       DWORD(picture.width) * 3, &written, nullptr) &&
             (padding.empty() || WriteFile(out.get(), padding.data(), DWORD(padding.size()), &written, nullptr));
    }
    return ok;
}

}  // namespace e2e
