#include "ui/Busy.h"

#include <windows.h>

namespace vel::ui {
namespace {

bool IsInput(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) || message == WM_INPUT ||
           message == WM_NCMOUSEHOVER || message == WM_NCMOUSELEAVE || message == WM_MOUSEHOVER ||
           message == WM_MOUSELEAVE;
}

bool IsCloseRequest(const MSG& message) {
    return message.message == WM_CLOSE ||
           (message.message == WM_SYSCOMMAND && (message.wParam & 0xFFF0) == SC_CLOSE);
}

// Drops the input that is already queued.
void DropInput() {
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (PeekMessageW(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
    while (PeekMessageW(&message, nullptr, WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK, PM_REMOVE)) {
    }
}

}  // namespace

BusyScope::BusyScope() { ++depth_; }

BusyScope::~BusyScope() {
    if (--depth_ == 0) DropInput();
}

void BusyScope::KeepAlive() {
    if (!Active()) return;
    const std::uint64_t now = GetTickCount64();
    if (now - lastPump_ < kIntervalMs) return;
    lastPump_ = now;
    Pump();
}

void BusyScope::Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));  // for the event loop, after the handler
            return;
        }
        if (IsInput(message.message) || IsCloseRequest(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace vel::ui
