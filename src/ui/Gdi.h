#pragma once
// Scoped drawing surfaces: each gives back what it took from the system when it goes,
// also when painting is cut short by an error.

#include <windows.h>

#include <cstddef>

namespace vel::ui {

// BeginPaint ... EndPaint of one WM_PAINT.
class PaintScope {
public:
    explicit PaintScope(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
    ~PaintScope() { EndPaint(window_, &paint_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    HDC Dc() const { return dc_; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

// A memory device context compatible with `like`, with a bitmap selected into it: a new one
// of the given size (an off-screen canvas), or an existing one to copy from.
class MemoryDc {
public:
    MemoryDc(HDC like, int width, int height)
        : dc_(CreateCompatibleDC(like)),
          owned_(CreateCompatibleBitmap(like, width, height)),
          old_(SelectObject(dc_, owned_)) {}
    MemoryDc(HDC like, HBITMAP bitmap) : dc_(CreateCompatibleDC(like)), old_(SelectObject(dc_, bitmap)) {}
    ~MemoryDc() {
        SelectObject(dc_, old_);
        if (owned_) DeleteObject(owned_);
        DeleteDC(dc_);
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    HDC Dc() const { return dc_; }

private:
    HDC dc_;
    HBITMAP owned_ = nullptr;
    HGDIOBJ old_;
};

// A top-down device-independent bitmap of 24 or 32 bits a pixel: rows of Stride() bytes, blue
// first in each pixel (the fourth byte of 32 unused).
class Dib {
public:
    Dib(int width, int height, int bitsPerPixel = 24) : width_(width), height_(height), bitsPerPixel_(bitsPerPixel) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = WORD(bitsPerPixel);
        info.bmiHeader.biCompression = BI_RGB;
        bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    }
    ~Dib() {
        if (bitmap_) DeleteObject(bitmap_);
    }
    Dib(const Dib&) = delete;
    Dib& operator=(const Dib&) = delete;

    bool Valid() const { return bitmap_ && bits_; }
    HBITMAP Handle() const { return bitmap_; }
    // Gives the bitmap away: the caller deletes it.
    HBITMAP Release() {
        HBITMAP bitmap = bitmap_;
        bitmap_ = nullptr;
        return bitmap;
    }
    std::size_t Stride() const { return (std::size_t(width_) * std::size_t(bitsPerPixel_ / 8) + 3) & ~std::size_t(3); }
    unsigned char* Row(int y) const { return bits_ + std::size_t(y) * Stride(); }

private:
    int width_;
    int height_;
    int bitsPerPixel_;
    HBITMAP bitmap_ = nullptr;
    unsigned char* bits_ = nullptr;
};

}  // namespace vel::ui
