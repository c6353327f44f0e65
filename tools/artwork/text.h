// Lines of text rendered with FreeType into a Mask, anti-aliased.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "canvas.h"

class Font {
public:
    Font(const std::string& path, int pixelSize);  // throws on failure
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Advance width of a UTF-8 line, in pixels.
    int measure(std::string_view utf8) const;
    // Draws the line into mask with its baseline at y and its pen starting at x.
    void draw(Mask& mask, std::string_view utf8, int x, int baseline) const;
    // Typical height of a capital letter, for placing lines by their top.
    int capHeight() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
