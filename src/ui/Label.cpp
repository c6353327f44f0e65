#include "ui/Label.h"

#include "ui/Panel.h"

namespace vel::ui {
namespace {

Color FontColor(FontKind font) {
    switch (font) {
    case FontKind::Title: return kWindowColor;
    case FontKind::Small: return Rgb(128, 0, 128);
    default: return kWindowTextColor;
    }
}

}  // namespace

Label::Label(std::string name, Panel& parent, const Box& box, std::wstring text, const Look& look)
    : Control(std::move(name), &parent, box, std::move(text), look) {}

void Label::Paint(HDC dc) {
    RECT area = box_.Rect();
    if (look_.background != kNoColor) FillRect(dc, &area, BrushOf(look_.background));
    HGDIOBJ oldFont = SelectObject(dc, GetFont(look_.font));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, Resolve(look_.textColor == kNoColor ? FontColor(look_.font) : look_.textColor));
    UINT format = DT_NOPREFIX | DT_NOCLIP;
    format |= look_.wrap ? DT_WORDBREAK : DT_SINGLELINE;
    if (look_.align == Align::Right) format |= DT_RIGHT;
    if (look_.align == Align::Center) format |= DT_CENTER;
    DrawTextW(dc, text_.c_str(), int(text_.size()), &area, format);
    SelectObject(dc, oldFont);
}

}  // namespace vel::ui
