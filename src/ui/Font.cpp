#include "ui/Font.h"

#include <map>
#include <memory>
#include <type_traits>
#include <utility>

namespace vel::ui {
namespace {

struct FontDeleter {
    void operator()(HFONT font) const { DeleteObject(font); }
};
using FontHandle = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

struct FontDesign {
    const wchar_t* face;
    int pixels;  // at 96 dpi
    int weight;
    bool italic;
};

constexpr FontDesign kDesigns[] = {
    {L"Tahoma", 11, FW_NORMAL, false},
    {L"Arial", 15, FW_BOLD, true},
    {L"Tahoma", 11, FW_BOLD, false},
    {L"Tahoma", 9, FW_NORMAL, false},
};

HFONT Make(const FontDesign& design, int dpi) {
    // At another scale, the largest whole height below the exact scaled one: a line of text
    // is a pixel or two taller or wider than its 96-dpi self scaled (the hinting rounds up),
    // and so it stays inside the boxes it fitted at 96 dpi.
    const int pixels = dpi == 96 ? design.pixels : (design.pixels * dpi - 1) / 96;
    return CreateFontW(-pixels, 0, 0, 0, design.weight, design.italic, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       design.face);
}

}  // namespace

HFONT GetFont(FontKind kind, int dpi) {
    // One thread (the window's) asks; a few scales at most in a program's life.
    static std::map<std::pair<FontKind, int>, FontHandle> fonts;
    auto [entry, added] = fonts.try_emplace({kind, dpi});
    if (added) entry->second.reset(Make(kDesigns[static_cast<size_t>(kind)], dpi));
    return entry->second.get();
}

}  // namespace vel::ui
