// While a handler works with the window kept alive: what arrives meanwhile is handled or
// dropped as the user would expect, and a request to end the program's loop is never lost.

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "ui/Busy.h"

namespace vel::ui {
namespace {

// A plain window of this thread that notes every message it is handed.
class NotingWindow {
public:
    NotingWindow() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (auto* self = reinterpret_cast<NotingWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
                self->handled.push_back(message);
            }
            if (message == WM_CLOSE) return 0;  // noted, and the window stays
            return DefWindowProcW(window, message, wParam, lParam);
        };
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"VelBusyTestWindow";
        RegisterClassW(&windowClass);
        window = CreateWindowExW(0, L"VelBusyTestWindow", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~NotingWindow() { DestroyWindow(window); }
    bool Handled(UINT message) const {
        for (UINT each : handled) {
            if (each == message) return true;
        }
        return false;
    }

    HWND window = nullptr;
    std::vector<UINT> handled;
};

void Empty() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {}
}

TEST(BusyScope, KeepsTheWindowAnsweringAndDropsInputAndCloseRequests) {
    NotingWindow noted;
    Empty();
    {
        const BusyScope busy;
        PostMessageW(noted.window, WM_USER + 1, 0, 0);  // a program's own message
        PostMessageW(noted.window, WM_LBUTTONDOWN, 0, 0);
        PostMessageW(noted.window, WM_KEYDOWN, VK_RETURN, 0);
        PostMessageW(noted.window, WM_CLOSE, 0, 0);
        PostMessageW(noted.window, WM_SYSCOMMAND, SC_CLOSE, 0);
        Sleep(UINT(BusyScope::kIntervalMs) + 20);
        BusyScope::KeepAlive();
        EXPECT_TRUE(noted.Handled(WM_USER + 1));
        PostMessageW(noted.window, WM_KEYUP, VK_RETURN, 0);  // still queued when the scope ends
    }
    MSG message;
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) << "input is replayed";
    for (UINT dropped : {UINT(WM_LBUTTONDOWN), UINT(WM_KEYDOWN), UINT(WM_KEYUP), UINT(WM_CLOSE), UINT(WM_SYSCOMMAND)}) {
        EXPECT_FALSE(noted.Handled(dropped)) << std::hex << dropped;
    }
}

// The system hands out a pending quit whatever range of messages is asked for: one that is
// pending when the scope drops the queued input, or that arrives while the window is kept
// alive, is still there for the event loop afterwards, with its code.
TEST(BusyScope, AQuitIsNeverLost) {
    NotingWindow noted;
    for (const bool duringKeepAlive : {false, true}) {
        SCOPED_TRACE(duringKeepAlive ? "while kept alive" : "when the scope ends");
        Empty();
        {
            const BusyScope busy;
            PostMessageW(noted.window, WM_KEYDOWN, VK_SPACE, 0);
            PostQuitMessage(7);
            if (duringKeepAlive) {
                Sleep(UINT(BusyScope::kIntervalMs) + 20);
                BusyScope::KeepAlive();
            }
        }
        MSG message{};
        ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit was lost";
        EXPECT_EQ(message.wParam, 7u);
    }
}

}  // namespace
}  // namespace vel::ui
