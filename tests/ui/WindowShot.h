#pragma once
// Pictures of a shown window as the screen has it (frame and title bar included), for the
// render test and the screenshot program.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vel::test {

struct Shot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgr;  // rows top to bottom, three bytes a pixel, no padding

    COLORREF Pixel(int x, int y) const;
};

// Lets the window finish every pending paint, then copies it, frame included.
Shot TakeShot(HWND window);

// Writes the shot as a 24-bit BMP file; false when the file cannot be written.
bool SaveBmp(const Shot& shot, const std::wstring& path);

}  // namespace vel::test
