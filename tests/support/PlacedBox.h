#pragma once
// Where a control really is, for the tests of the layout: a window's own rectangle in its
// parent's client area (a graphic control's box as it keeps it), and a box as text.

#include <windows.h>

#include <string>

#include "ui/Control.h"

namespace vel::test {

inline ui::Box PlacedBox(const ui::Control& control) {
    if (!control.Handle()) return control.Bounds();
    RECT area;
    GetWindowRect(control.Handle(), &area);
    MapWindowPoints(nullptr, GetParent(control.Handle()), reinterpret_cast<POINT*>(&area), 2);
    return {area.left, area.top, area.right - area.left, area.bottom - area.top};
}

inline std::string Describe(const ui::Box& box) {
    return std::to_string(box.left) + "," + std::to_string(box.top) + "," + std::to_string(box.width) + "," +
           std::to_string(box.height);
}

}  // namespace vel::test
