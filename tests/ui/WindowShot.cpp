#include "ui/WindowShot.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "ui/Gdi.h"

namespace vel::test {
namespace {

void DrainMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

struct DcReleaser {
    HWND window;
    void operator()(HDC dc) const { ReleaseDC(window, dc); }
};

}  // namespace

COLORREF Shot::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
    const std::uint8_t* p = &bgr[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return RGB(p[2], p[1], p[0]);
}

Shot TakeShot(HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    DrainMessages();
    GdiFlush();
    RECT outer;
    GetWindowRect(window, &outer);
    Shot shot;
    shot.width = outer.right - outer.left;
    shot.height = outer.bottom - outer.top;
    if (shot.width <= 0 || shot.height <= 0) return {};

    ui::Dib bitmap(shot.width, shot.height);
    if (!bitmap.Valid()) return {};
    std::unique_ptr<HDC__, DcReleaser> source(GetWindowDC(window), DcReleaser{window});
    {
        ui::MemoryDc memory(source.get(), bitmap.Handle());
        BitBlt(memory.Dc(), 0, 0, shot.width, shot.height, source.get(), 0, 0, SRCCOPY);
        GdiFlush();
    }
    shot.bgr.resize(size_t(shot.width) * size_t(shot.height) * 3);
    for (int y = 0; y < shot.height; ++y) {
        std::memcpy(&shot.bgr[size_t(y) * size_t(shot.width) * 3], bitmap.Row(y), size_t(shot.width) * 3);
    }
    return shot;
}

bool SaveBmp(const Shot& shot, const std::wstring& path) {
    const DWORD stride = (DWORD(shot.width) * 3 + 3) & ~DWORD(3);
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = shot.width;
    info.biHeight = shot.height;  // bottom-up, as every reader expects
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = stride * DWORD(shot.height);
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + info.biSizeImage;
    std::FILE* out = _wfopen(path.c_str(), L"wb");
    if (!out) return false;
    std::fwrite(&file, sizeof(file), 1, out);
    std::fwrite(&info, sizeof(info), 1, out);
    std::vector<std::uint8_t> row(stride, 0);
    for (int y = shot.height - 1; y >= 0; --y) {
        std::memcpy(row.data(), &shot.bgr[size_t(y) * size_t(shot.width) * 3], size_t(shot.width) * 3);
        std::fwrite(row.data(), 1, row.size(), out);
    }
    return std::fclose(out) == 0;
}

}  // namespace vel::test
