#include "icons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace {

// An edge at position v of the 100 % grid, at the scale: rounded half up, as the wizard
// rounds the edges of its boxes.
int scaledEdge(int v, float scale) { return int(std::floor(v * scale + 0.5f)); }

}  // namespace

Canvas drawFolder(float scale) {
    // Drawn by hand pixel by pixel: at this size smooth shapes only blur, and soft
    // edges would blend with the white that stands for "transparent".
    static constexpr std::array<std::string_view, 16> kPixels = {
        "................", "................", "................", "..oooo..........",
        ".ottttoooooooo..", ".otttttttttttto.", ".oooooooooooooo.", ".oHHHHHHHHHHHHo.",
        ".ohhhhhhhhhhhho.", ".obbbbbbbbbbbbo.", ".obbbbbbbbbbbbo.", ".obbbbbbbbbbbbo.",
        ".oddddddddddddo.", ".oooooooooooooo.", "................", "................",
    };
    static_assert(std::ranges::all_of(kPixels, [](std::string_view row) { return row.size() == 16; }));
    const int size = scaledEdge(16, scale);
    Canvas c(size, size, rgb(255, 255, 255));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            Color colour;
            switch (kPixels[y][x]) {
            case 'o': colour = rgb(46, 104, 170); break;   // outline
            case 't': colour = rgb(118, 176, 228); break;  // back panel and tab
            case 'H': colour = rgb(214, 236, 252); break;  // front panel, top edge
            case 'h': colour = rgb(184, 220, 248); break;
            case 'b': colour = rgb(156, 204, 244); break;  // front panel
            case 'd': colour = rgb(128, 184, 232); break;  // front panel, shade
            default: continue;
            }
            for (int py = scaledEdge(y, scale); py < scaledEdge(y + 1, scale); ++py)
                for (int px = scaledEdge(x, scale); px < scaledEdge(x + 1, scale); ++px) c.set(px, py, colour);
        }
    }
    return c;
}

Canvas drawFloppy(int size) {
    // Laid out on a 32-unit grid; even numbers land on pixel edges at 16 pixels too.
    const float k = size / 32.0f;
    Canvas c(size, size, {0, 0, 0, 0});

    // The outline lies inside the body, one pixel wide at either size, so the straight
    // edges stay sharp and only the corners are soft.
    const Shape body = scale(grow(polygon({{3, 3}, {25, 3}, {29, 7}, {29, 29}, {3, 29}}), 1), k);
    c.fill(body, rgb(18, 36, 86));
    c.fill(grow(body, -1), rgb(40, 78, 158));
    // Shutter with its window.
    c.fill(scale(roundRect(8, 2, 23, 12, 1), k), rgb(196, 202, 212));
    c.fill(scale(roundRect(8, 10, 23, 12), k), rgb(150, 158, 172, 0.9f));
    c.fill(scale(roundRect(17, 4, 21, 10, 0.5f), k), rgb(30, 44, 80));
    // Label.
    c.fill(scale(roundRect(6, 16, 26, 28, 1), k), rgb(255, 255, 255));
    if (size >= 32) {
        for (float y : {20.0f, 24.0f}) c.fill(scale(roundRect(9, y, 23, y + 1), k), rgb(150, 170, 210));
    } else {
        c.fill(scale(roundRect(10, 20, 22, 22), k), rgb(170, 185, 220));
    }
    return c;
}
