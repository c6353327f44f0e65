#pragma once
// The few fonts of the wizard, made once and kept for the program's life.

#include <windows.h>

namespace vel::ui {

enum class FontKind {
    Window,  // Tahoma, 11 px (8 pt)
    Title,   // Arial, 15 px (11 pt), bold italic
    Bold,    // Tahoma, 11 px, bold
    Small,   // Tahoma, 9 px (7 pt)
};

HFONT GetFont(FontKind kind);

}  // namespace vel::ui
