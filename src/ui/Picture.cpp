#include "ui/Picture.h"

#include <algorithm>
#include <map>
#include <optional>

#include "ui/Gdi.h"
#include "ui/Jpeg.h"

namespace vel::ui {

HBITMAP JpegResource(int id) {
    static std::map<int, HBITMAP> cache;
    auto [entry, added] = cache.try_emplace(id, nullptr);
    if (!added) return entry->second;
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    const auto* bytes =
        resource ? static_cast<const std::uint8_t*>(LockResource(LoadResource(module, resource))) : nullptr;
    if (!bytes) return nullptr;
    // A picture that cannot be decoded raises once; the cache then keeps "no picture". It is
    // decoded straight into the bitmap, in the pixels of the screen's own bitmaps.
    std::optional<Dib> bitmap;
    DecodeJpegInto(bytes, SizeofResource(module, resource), [&](int width, int height) -> std::uint8_t* {
        bitmap.emplace(width, height, 32);
        return bitmap->Valid() ? bitmap->Row(0) : nullptr;
    });
    entry->second = bitmap->Release();  // kept for the program's life
    return entry->second;
}

int ScaledResource(int id, int dpi, const wchar_t* type) {
    // The scale step nearest to dpi, from 0 (96 dpi) to 4 (192 dpi); halfway goes up.
    const int step = std::clamp((dpi - 96 + 12) / 24, 0, 4);
    for (int tried = step; tried > 0; --tried) {
        const int variant = id + tried * kScaleVariantStep;
        if (FindResourceW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(variant), type)) return variant;
    }
    return id;
}

HBITMAP JpegResource(int id, int dpi) {
    return JpegResource(ScaledResource(id, dpi, MAKEINTRESOURCEW(10) /* RT_RCDATA */));
}

HBITMAP BitmapResource(int id, int dpi) {
    return BitmapResource(ScaledResource(id, dpi, MAKEINTRESOURCEW(2) /* RT_BITMAP */));
}

HBITMAP BitmapResource(int id) {
    static std::map<int, HBITMAP> cache;
    auto [entry, added] = cache.try_emplace(id, nullptr);
    if (added) {
        entry->second = static_cast<HBITMAP>(
            LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    }
    return entry->second;
}

}  // namespace vel::ui
