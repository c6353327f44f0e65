#pragma once
// The display scale of a window, and the system's measures at a given scale. The calls that
// give them per monitor are looked up at run time: systems before Windows 10 (1607) lack
// them, and there the whole desktop has one scale.

#include <windows.h>

namespace vel::ui {

// WM_DPICHANGED: the window's monitor has another scale now (new dpi in LOWORD(wParam), the
// suggested window rectangle at lParam).
inline constexpr UINT kDpiChangedMessage = 0x02E0;

// The dots per inch that the window is drawn at.
int WindowDpi(HWND window);
// The frame that a window of these styles adds around its client area at dpi: the rectangle
// that AdjustWindowRectEx makes of an empty client rectangle.
RECT FrameAt(DWORD style, DWORD exStyle, int dpi);

}  // namespace vel::ui
