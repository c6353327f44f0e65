/*
 * Paints a label's text with DrawTextW, building the wrapping, clipping and alignment flags from
 * its look. For a wrapped label with autoHeight, it also measures the text to set the box height.
 * A text change or rescale invalidates the old area, refits the height and invalidates the new
 * area, so both a shrunk-away part and a grown part get repainted.
 */
#include "ui/Label.h"

#include "ui/Panel.h"

namespace vel::ui {
namespace {

// The colour used when the look sets no text colour of its own: the title font draws in the window
// colour, the small font in a fixed colour, and any other font in the window-text colour.
Color FontColor(FontKind font) {
    switch (font) {
    case FontKind::Title: return kWindowColor;
    case FontKind::Small: return Rgb(128, 0, 128);
    default: return kWindowTextColor;
    }
}

}  // namespace

Label::Label(std::string name, Panel& parent, const Box& box, std::wstring text, const Look& look)
    : Control(std::move(name), &parent, box, std::move(text), look) {
    FitHeight();
}

void Label::SetText(const std::wstring& text) {
    InvalidateArea();
    text_ = text;
    FitHeight();
    InvalidateArea();
}

UINT Label::Format() const {
    UINT format = DT_NOPREFIX;
    format |= look_.wrap ? DT_WORDBREAK : DT_SINGLELINE;
    // A one-line label with no background is not cut at its box edge, so its whole text lands on
    // the picture under it.
    if (!look_.wrap && look_.background == kNoColor) format |= DT_NOCLIP;
    if (look_.align == Align::Right) format |= DT_RIGHT;
    if (look_.align == Align::Center) format |= DT_CENTER;
    return format;
}

void Label::Rescale(int dpi) {
    InvalidateArea();
    Control::Rescale(dpi);
    FitHeight();
    InvalidateArea();
}

void Label::FitHeight() {
    if (!look_.wrap || !look_.autoHeight) return;
    HDC dc = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, Font());
    // Measured on the screen's DC at the box width. DT_CALCRECT makes DrawTextW draw nothing and
    // only set area.bottom to the height of the wrapped text.
    RECT area{0, 0, box_.width, 0};
    DrawTextW(dc, text_.c_str(), int(text_.size()), &area, Format() | DT_CALCRECT);
    SelectObject(dc, oldFont);
    ReleaseDC(nullptr, dc);
    box_.height = area.bottom;
}

void Label::Paint(HDC dc) {
    RECT area = box_.Rect();
    if (look_.background != kNoColor) FillRect(dc, &area, BrushOf(look_.background));
    HGDIOBJ oldFont = SelectObject(dc, Font());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, Resolve(look_.textColor == kNoColor ? FontColor(look_.font) : look_.textColor));
    DrawTextW(dc, text_.c_str(), int(text_.size()), &area, Format());
    SelectObject(dc, oldFont);
}

}  // namespace vel::ui
