#include "ui/Image.h"

#include "ui/Gdi.h"
#include "ui/Panel.h"
#include "ui/Picture.h"

namespace vel::ui {

Image::Image(std::string name, Panel& parent, const Box& box, const Look& look)
    : Control(std::move(name), &parent, box, L"", look) {}

void Image::Paint(HDC dc) {
    HBITMAP picture = JpegResource(look_.picture, dpi_);
    if (!picture) return;
    BITMAP info;
    GetObjectW(picture, sizeof(info), &info);
    MemoryDc source(dc, picture);
    if (dpi_ == kDesignDpi || (info.bmWidth == box_.width && info.bmHeight == box_.height)) {
        BitBlt(dc, box_.left, box_.top, std::min(box_.width, int(info.bmWidth)),
               std::min(box_.height, int(info.bmHeight)), source.Dc(), 0, 0, SRCCOPY);
        return;
    }
    // A scale that no picture was drawn for: the nearest one, resampled to the box.
    const int oldMode = SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, box_.left, box_.top, box_.width, box_.height, source.Dc(), 0, 0, info.bmWidth, info.bmHeight,
               SRCCOPY);
    SetStretchBltMode(dc, oldMode);
}

}  // namespace vel::ui
