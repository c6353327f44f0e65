#pragma once
// The desktop as a user meets it, from outside the programs on it: windows found by class and
// caption, clicks and keys posted to the control under the pointer, pixels read off the
// screen, and started processes.

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct HandleCloser {
    void operator()(HANDLE handle) const {
        if (handle && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};

// A started program: its process handle and id.
class Process {
public:
    Process() = default;
    Process(HANDLE process, DWORD id) : handle_(process), id_(id) {}
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    ~Process();

    // Starts `program` with `arguments` in `folder` (empty: the driver's own).
    static Process Start(const std::wstring& program, const std::wstring& arguments = L"",
                         const std::wstring& folder = L"");

    HANDLE Handle() const { return handle_; }
    DWORD Id() const { return id_; }
    bool Running() const;
    // The exit code once it ended within `timeout`.
    std::optional<DWORD> WaitForExit(std::chrono::milliseconds timeout) const;
    // Ends it (only a process this driver started).
    void Kill();

private:
    HANDLE handle_ = nullptr;
    DWORD id_ = 0;
};

std::wstring ClassOf(HWND window);
std::wstring TextOf(HWND window);
DWORD ProcessOf(HWND window);

// Visible top-level windows of a process (any process for 0).
std::vector<HWND> TopWindows(DWORD processId);
// Every window below `root`, depth first.
std::vector<HWND> Descendants(HWND root);
// The first descendant of `root` with this class (case-insensitive) and text that a user can
// see (the window and its ancestors visible); nullptr when there is none.
HWND FindVisible(HWND root, const std::wstring& windowClass, const std::wstring& text);

// Polls `condition` every `step` until it holds or `timeout` passes.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds step = 50ms);

// The screen rectangle of a window's client area.
RECT ClientRectOnScreen(HWND window);

// A left click at the centre of `control`, as the user's pointer would give it: the point
// must land on that very control, which must be visible and enabled. False otherwise.
bool Click(HWND control);
// What lies under the centre of a control on the screen, for messages: class, caption, process.
std::string DescribeWindowAtCentre(HWND control);
// Keys typed into the control that has them: WM_CHAR per character.
void Type(HWND control, const std::wstring& text);
// Empties an edit field the way a user does: End, then Backspace for every character.
void Clear(HWND edit);
// One key pressed and released on `window`.
void PressKey(HWND window, UINT virtualKey);

// Pixels of the screen.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgr;  // rows top-down, 3 bytes per pixel
    COLORREF Pixel(int x, int y) const;
    // How many pixels of the rectangle (picture coordinates) have this exact colour.
    int Count(const RECT& area, COLORREF colour) const;
};
Picture CaptureScreen(const RECT& area);
bool SaveBmp(const Picture& picture, const std::wstring& path);

}  // namespace e2e
