#include "ui/Image.h"

#include "ui/Gdi.h"
#include "ui/Panel.h"
#include "ui/Picture.h"

namespace vel::ui {

Image::Image(std::string name, Panel& parent, const Box& box, const Look& look)
    : Control(std::move(name), &parent, box, L"", look) {}

void Image::Paint(HDC dc) {
    HBITMAP picture = JpegResource(look_.picture);
    if (!picture) return;
    BITMAP info;
    GetObjectW(picture, sizeof(info), &info);
    MemoryDc source(dc, picture);
    BitBlt(dc, box_.left, box_.top, std::min(box_.width, int(info.bmWidth)),
           std::min(box_.height, int(info.bmHeight)), source.Dc(), 0, 0, SRCCOPY);
}

}  // namespace vel::ui
