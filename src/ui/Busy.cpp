#include "ui/Busy.h"

#include <windows.h>

#include <optional>
#include <utility>

namespace vel::ui {
namespace {

bool IsInput(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) || message == WM_INPUT ||
           message == WM_NCMOUSEHOVER || message == WM_NCMOUSELEAVE || message == WM_MOUSEHOVER ||
           message == WM_MOUSELEAVE;
}

bool IsCloseRequest(const MSG& message) {
    return message.message == WM_CLOSE || (message.message == WM_SYSCOMMAND && (message.wParam & 0xFFF0) == SC_CLOSE);
}

// Drops the input that is already queued. The system hands out a pending WM_QUIT whatever
// range is asked for: one met here is put back for the event loop, or the program (or whoever
// asked it to end its loop) would wait for it for ever.
void DropInput() {
    std::optional<WPARAM> quit;
    MSG message;
    for (const auto& [first, last] : {std::pair<UINT, UINT>{WM_KEYFIRST, WM_KEYLAST},
                                      {WM_MOUSEFIRST, WM_MOUSELAST},
                                      {WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK}}) {
        while (PeekMessageW(&message, nullptr, first, last, PM_REMOVE)) {
            if (message.message == WM_QUIT) quit = message.wParam;
        }
    }
    if (quit) PostQuitMessage(static_cast<int>(*quit));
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
