#pragma once
// Scoped drawing surfaces: each gives back what it took from the system when it goes,
// also when painting is cut short by an error.

#include <windows.h>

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
        : dc_(CreateCompatibleDC(like)), owned_(CreateCompatibleBitmap(like, width, height)),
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

}  // namespace vel::ui
