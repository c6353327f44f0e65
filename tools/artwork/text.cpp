/*
 * Loads a font file through FreeType and lays out UTF-8 lines glyph by glyph, so one line can be
 * measured in whole pixels or drawn as coverage into a Mask. Impl::layout is the single pass both
 * uses share: it decodes the text, applies kerning, loads each glyph, and hands the caller every
 * glyph slot with its pen position in 26.6 units. It ends with a null slot that carries the final
 * pen. The library and face live in Impl from the constructor until the destructor.
 */
#include "text.h"

#include <stdexcept>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// Lead byte sets the count of continuation bytes. For "é" (C3 A9): extra 1, cp = C3 & 1F = 03,
// then (03 << 6) | (A9 & 3F) = E9.
std::vector<char32_t> decodeUtf8(std::string_view s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        // Throws only when the continuation bytes the lead byte promises run past the end of the
        // string.
        if (i + extra >= s.size()) throw std::runtime_error("truncated UTF-8");
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LIGHT;

}  // namespace

struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    // Calls f(glyph slot, pen x in 26.6) for each character, in order.
    template <typename F>
    void layout(std::string_view utf8, bool render, F f) const {
        FT_Pos pen = 0;
        FT_UInt previous = 0;
        for (char32_t cp : decodeUtf8(utf8)) {
            const FT_UInt index = FT_Get_Char_Index(face, cp);
            // Kerning needs both glyphs of the pair to exist; index 0 is FreeType's missing glyph.
            if (previous && index && FT_HAS_KERNING(face)) {
                FT_Vector k;
                if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &k) == 0) pen += k.x;
            }
            if (FT_Load_Glyph(face, index, kLoadFlags | (render ? FT_LOAD_RENDER : 0)) != 0)
                throw std::runtime_error("cannot load a glyph");
            f(face->glyph, pen);
            pen += face->glyph->advance.x;
            previous = index;
        }
        // A null slot marks the end, and pen is then the full advance of the line.
        f(nullptr, pen);
    }
};

Font::Font(const std::string& path, int pixelSize) : impl_(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&impl_->library) != 0) throw std::runtime_error("cannot start FreeType");
    if (FT_New_Face(impl_->library, path.c_str(), 0, &impl_->face) != 0)
        throw std::runtime_error("cannot open font " + path);
    FT_Set_Pixel_Sizes(impl_->face, 0, pixelSize);
}

Font::~Font() {
    if (impl_->face) FT_Done_Face(impl_->face);
    if (impl_->library) FT_Done_FreeType(impl_->library);
}

int Font::measure(std::string_view utf8) const {
    FT_Pos width = 0;
    impl_->layout(utf8, false, [&](FT_GlyphSlot slot, FT_Pos pen) {
        if (!slot) width = pen;
    });
    // Adding 32 before shifting rounds 26.6 to the nearest pixel: 671 (10.48 px) gives 10, 672
    // gives 11.
    return int((width + 32) >> 6);
}

void Font::draw(Mask& mask, std::string_view utf8, int x, int baseline) const {
    impl_->layout(utf8, true, [&](FT_GlyphSlot slot, FT_Pos pen) {
        if (!slot) return;
        const FT_Bitmap& bm = slot->bitmap;
        // The pen position is rounded to a whole pixel, then the glyph's own left bearing is
        // added.
        const int left = x + int((pen + 32) >> 6) + slot->bitmap_left;
        const int top = baseline - slot->bitmap_top;
        for (unsigned row = 0; row < bm.rows; ++row)
            for (unsigned col = 0; col < bm.width; ++col) {
                const int mx = left + int(col), my = top + int(row);
                // Glyph pixels outside the mask are dropped, so text may overhang any edge.
                if (mx < 0 || my < 0 || mx >= mask.width || my >= mask.height) continue;
                const float v = bm.buffer[row * bm.pitch + col] / 255.0f;
                float& m = mask.at(mx, my);
                // Coverage adds like independent layers and never exceeds 1: 0.5 over 0.5 gives
                // 0.75.
                m = m + v - m * v;
            }
    });
}

int Font::capHeight() const {
    // The rounded top bearing of 'H' stands for the cap height; if 'H' fails to load, the result
    // is 0.
    if (FT_Load_Char(impl_->face, U'H', kLoadFlags) != 0) return 0;
    return int((impl_->face->glyph->metrics.horiBearingY + 32) >> 6);
}
