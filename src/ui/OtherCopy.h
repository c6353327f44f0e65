#pragma once
// The window of another copy of the program, brought to the front when a second copy is started.

#include <string>

namespace vel::ui {

// The visible top-level window captioned `caption` that another process shows on this desktop
// (so in this session), restored when minimised and made the foreground window. False when
// there is none: the other copy runs without a window, or in another session.
bool BringOtherCopyToFront(const std::wstring& caption);

}  // namespace vel::ui
