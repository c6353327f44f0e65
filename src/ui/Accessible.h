#pragma once
// What screen readers learn of our controls through Active Accessibility: each window of
// this layer answers for itself with the system's own object for its window, except for its
// name (the control's accessible name where its text does not say it) and its role (what
// kind of control it is). A panel also answers for the graphic controls that take clicks
// (picture buttons), which have no window of their own: they are its simple children, named
// and clickable. oleacc.dll is loaded from the system folder when a screen reader first asks,
// so the program does not import it.

#include <windows.h>

namespace vel::ui {

// The answer to WM_GETOBJECT for the client area of a window of this layer; 0 when there is
// nothing of ours to answer (the system's default stands).
LRESULT AnswerAccessibleObject(HWND window, WPARAM wParam, LPARAM lParam);

}  // namespace vel::ui
