#pragma once
// Pictures kept in the program's resources: JPEG page pictures and 16 x 16 bitmaps.
// Each is loaded once and kept for the program's life.

#include <windows.h>

namespace vel::ui {

// A JPEG resource (RCDATA) decoded into a bitmap; null when the resource is missing.
HBITMAP JpegResource(int id);
// A bitmap resource.
HBITMAP BitmapResource(int id);

}  // namespace vel::ui
