#pragma once
// Pictures kept in the program's resources: JPEG page pictures and small bitmaps.
// Each is loaded once and kept for the program's life.

#include <windows.h>

namespace vel::ui {

// A picture is drawn for the display scales 100, 125, 150, 175 and 200 %: the one at 100 %
// is resource id, the others id + kScaleVariantStep times 1, 2, 3, 4.
inline constexpr int kScaleVariantStep = 1000;
// The resource of the picture drawn for the scale nearest to dpi (of the ones it has).
int ScaledResource(int id, int dpi, const wchar_t* type);

// A JPEG resource (RCDATA) decoded into a bitmap; null when the resource is missing. With a
// dpi, the picture drawn for that scale.
HBITMAP JpegResource(int id);
HBITMAP JpegResource(int id, int dpi);
// A bitmap resource; with a dpi, the one drawn for that scale.
HBITMAP BitmapResource(int id);
HBITMAP BitmapResource(int id, int dpi);

}  // namespace vel::ui
