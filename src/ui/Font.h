#pragma once
// The few fonts of the wizard, made once for each display scale in use and kept for the
// program's life.

#include <windows.h>

namespace vel::ui {

enum class FontKind {
    Window,  // Tahoma, 11 px (8 pt) at 96 dpi
    Title,   // Arial, 15 px (11 pt), bold italic
    Bold,    // Tahoma, 11 px, bold
    Small,   // Tahoma, 9 px (7 pt)
};

// The font made for dpi dots per inch: at 96 dpi its own height; at another scale the largest
// whole pixel height below its height scaled by dpi/96.
HFONT GetFont(FontKind kind, int dpi = 96);

}  // namespace vel::ui
