/*
 * Draws into a float RGBA canvas. Shapes are signed distance functions in scene units, negative
 * inside, and each pixel centre maps to ((x+0.5)/scale, (y+0.5)/scale). Every drawing call ends in
 * blend, which lays one colour with a coverage over one pixel using unpremultiplied source-over
 * alpha. fill smooths edges by 4x4 sampling only near the boundary, and spot adds a Gaussian
 * falloff. A Mask holds a float coverage grid that can be blurred and then composited at a pixel
 * offset.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

// Channels 0-255 become the 0-1 floats stored on the canvas: rgb(255, 51, 0) gives (1, 0.2, 0).
// Alpha is passed already as a fraction.
Color rgb(int r, int g, int b, float a) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }

// Alpha is interpolated too, and t is not clamped: t=0 gives from, t=1 gives to.
Color mix(Color from, Color to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

// Expects sigma > 0. The kernel spans ±3 sigma, so sigma 1.5 gives radius 5 and 11 taps, and it is
// normalised to sum 1. Taps that fall outside the mask add nothing, so values fade toward the
// edges.
void Mask::blur(float sigma) {
    const int radius = int(std::ceil(sigma * 3));
    std::vector<float> kernel(2 * radius + 1);
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) sum += kernel[i + radius] = std::exp(-i * i / (2 * sigma * sigma));
    for (float& k : kernel) k /= sum;

    // Each pass writes a fresh buffer so that no tap reads a value already blurred in the same
    // pass.
    auto pass = [&](bool horizontal) {
        std::vector<float> out(values.size(), 0.0f);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                float v = 0;
                for (int i = -radius; i <= radius; ++i) {
                    const int sx = horizontal ? x + i : x, sy = horizontal ? y : y + i;
                    if (sx >= 0 && sx < width && sy >= 0 && sy < height) v += at(sx, sy) * kernel[i + radius];
                }
                out[size_t(y) * width + x] = v;
            }
        values = std::move(out);
    };
    pass(true);
    pass(false);
}

Canvas::Canvas(int width, int height, Color background, float scale)
    : width_(width), height_(height), scale_(scale), pixels_(size_t(width) * height, background) {}

// outA = a + dA(1-a): for example, a=0.5 over an opaque pixel gives outA=1 and the mean colour.
// Dropping a <= 0 also keeps outA > 0 for the division.
void Canvas::blend(int x, int y, Color c, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (a <= 0) return;
    Color& d = pixels_[size_t(y) * width_ + x];
    const float outA = a + d.a * (1 - a);
    const float keep = d.a * (1 - a);
    d = {(c.r * a + d.r * keep) / outA, (c.g * a + d.g * keep) / outA, (c.b * a + d.b * keep) / outA, outA};
}

void Canvas::paint(const std::function<Color(Vec)>& paint) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) blend(x, y, paint({(x + 0.5f) / scale_, (y + 0.5f) / scale_}), 1);
}

void Canvas::fill(const Shape& shape, Color c) {
    constexpr int kSamples = 4;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            // Half a pixel diagonal is 0.71; the rest is slack for shapes whose
            // distance is only estimated.
            const float d = shape({(x + 0.5f) / scale_, (y + 0.5f) / scale_}) * scale_;
            // Pixels more than 1.25 pixels outside get nothing, and those that deep inside get
            // full coverage without sampling.
            if (d > 1.25f) continue;
            float coverage = 1;
            if (d > -1.25f) {
                int inside = 0;
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx)
                        if (shape({(x + (sx + 0.5f) / kSamples) / scale_, (y + (sy + 0.5f) / kSamples) / scale_}) < 0)
                            ++inside;
                // 12 of 16 samples inside gives coverage 0.75.
                coverage = float(inside) / (kSamples * kSamples);
            }
            blend(x, y, c, coverage);
        }
}

// The fill is blended last, over the line colour, so the line shows only where the grown shape
// reaches past the shape.
void Canvas::outlined(const Shape& shape, Color fillColor, Color line, float lineWidth) {
    fill(grow(shape, lineWidth), line);
    fill(shape, fillColor);
}

// There is no cutoff: every pixel is blended, at coverage 1 at the centre and exp(-0.5) ≈ 0.61 at
// one sigma.
void Canvas::spot(Vec centre, float sigma, Color c) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const float dx = (x + 0.5f) / scale_ - centre.x, dy = (y + 0.5f) / scale_ - centre.y;
            blend(x, y, c, std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma)));
        }
}

// Mask values act as coverage. Values at or below 0 are skipped, values above 1 are clamped by
// blend, and off-canvas targets are dropped.
void Canvas::composite(const Mask& mask, int dx, int dy, Color c) {
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (mask.at(x, y) > 0) blend(x + dx, y + dy, c, mask.at(x, y));
}
