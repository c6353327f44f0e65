#include "ui/Picture.h"

#include <cstring>
#include <map>

#include "ui/Jpeg.h"

namespace vel::ui {

HBITMAP JpegResource(int id) {
    static std::map<int, HBITMAP> cache;
    auto [entry, added] = cache.try_emplace(id, nullptr);
    if (!added) return entry->second;
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    const auto* bytes = resource ? static_cast<const std::uint8_t*>(LockResource(LoadResource(module, resource)))
                                 : nullptr;
    if (!bytes) return nullptr;
    // A picture that cannot be decoded raises once; the cache then keeps "no picture".
    const DecodedImage image = DecodeJpeg(bytes, SizeofResource(module, resource));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = -image.height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!bitmap || !pixels) return nullptr;
    const size_t stride = (size_t(image.width) * 3 + 3) & ~size_t(3);
    for (int y = 0; y < image.height; ++y) {
        std::memcpy(static_cast<std::uint8_t*>(pixels) + size_t(y) * stride,
                    image.bgr.data() + size_t(y) * size_t(image.width) * 3, size_t(image.width) * 3);
    }
    entry->second = bitmap;
    return bitmap;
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
