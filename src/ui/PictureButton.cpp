#include "ui/PictureButton.h"

#include <oleacc.h>

#include "ui/Gdi.h"
#include "ui/Panel.h"
#include "ui/Picture.h"

namespace vel::ui {

long PictureButton::AccessibleRole() const { return ROLE_SYSTEM_PUSHBUTTON; }

PictureButton::PictureButton(std::string name, Panel& parent, const Box& box, const Look& look)
    : Control(std::move(name), &parent, box, L"", look) {}

void PictureButton::SetPressed(bool pressed) {
    if (pressed_ == pressed) return;
    pressed_ = pressed;
    InvalidateArea();
}

void PictureButton::Paint(HDC dc) {
    RECT area = box_.Rect();
    FillRect(dc, &area, BrushOf(kFaceColor));
    DrawEdge(dc, &area, pressed_ ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    HBITMAP picture = BitmapResource(look_.picture, dpi_);
    if (!picture) return;
    BITMAP info;
    GetObjectW(picture, sizeof(info), &info);
    const int width = info.bmWidth;
    const int height = info.bmHeight;
    // The lower-left pixel's colour (white) is drawn transparent; pressed, the picture
    // moves one pixel down and right, as a pushed face does.
    MemoryDc source(dc, picture);
    const COLORREF transparent = GetPixel(source.Dc(), 0, height - 1);
    const int shift = pressed_ ? 1 : 0;
    const int left = box_.left + (box_.width - width) / 2 + shift;
    const int top = box_.top + (box_.height - height) / 2 + shift;
    // The system library's own copy of TransparentBlt: msimg32.dll is not a known library and
    // would be looked for beside the program before the system folder.
    GdiTransparentBlt(dc, left, top, width, height, source.Dc(), 0, 0, width, height, transparent);
}

}  // namespace vel::ui
