/*
 * Finds a visible, unowned top-level window of another process whose caption equals a given
 * string. EnumWindows calls Look for each window, and Look fills a Search and stops at the first
 * match. The found window is then restored if minimised and asked to become the foreground window.
 */
#include "ui/OtherCopy.h"

#include <windows.h>

namespace vel::ui {
namespace {

struct Search {
    const std::wstring* caption;
    HWND found = nullptr;
};

BOOL CALLBACK Look(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<Search*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() || !IsWindowVisible(window) || GetWindow(window, GW_OWNER) != nullptr)
        return TRUE;
    const int length = GetWindowTextLengthW(window);
    // Comparing lengths first rejects most windows without reading their text. The buffer holds
    // one extra character for the terminator and is cut to the count GetWindowTextW returns.
    if (length != static_cast<int>(search.caption->size())) return TRUE;
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
    if (text != *search.caption) return TRUE;
    search.found = window;
    return FALSE;
}

}  // namespace

bool BringOtherCopyToFront(const std::wstring& caption) {
    Search search{&caption};
    EnumWindows(&Look, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) return false;
    if (IsIconic(search.found)) ShowWindow(search.found, SW_RESTORE);
    // A program the user has just started may hand the foreground to another.
    SetForegroundWindow(search.found);
    return true;
}

}  // namespace vel::ui
