#include "ui/Font.h"

#include <array>
#include <memory>
#include <type_traits>

namespace vel::ui {
namespace {

struct FontDeleter {
    void operator()(HFONT font) const { DeleteObject(font); }
};
using FontHandle = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

HFONT Make(const wchar_t* face, int pixels, int weight, bool italic) {
    return CreateFontW(-pixels, 0, 0, 0, weight, italic, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face);
}

}  // namespace

HFONT GetFont(FontKind kind) {
    static const std::array<FontHandle, 4> fonts = {
        FontHandle(Make(L"Tahoma", 11, FW_NORMAL, false)),
        FontHandle(Make(L"Arial", 15, FW_BOLD, true)),
        FontHandle(Make(L"Tahoma", 11, FW_BOLD, false)),
        FontHandle(Make(L"Tahoma", 9, FW_NORMAL, false)),
    };
    return fonts[static_cast<size_t>(kind)].get();
}

}  // namespace vel::ui
