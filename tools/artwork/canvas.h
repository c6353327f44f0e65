// An RGBA picture in floating point with straight (not premultiplied) alpha, and the
// few ways the pictures are painted: filled shapes, soft light spots, masks.
#pragma once

#include <functional>
#include <vector>

#include "shapes.h"

struct Color {
    float r = 0, g = 0, b = 0, a = 1;  // 0..1
};

// 8-bit components, as they are usually written down.
Color rgb(int r, int g, int b, float a = 1);
Color mix(Color from, Color to, float t);

// Coverage values 0..1, e.g. rendered text.
struct Mask {
    int width = 0, height = 0;
    std::vector<float> values;

    Mask(int w, int h) : width(w), height(h), values(size_t(w) * h, 0.0f) {}
    float& at(int x, int y) { return values[size_t(y) * width + x]; }
    float at(int x, int y) const { return values[size_t(y) * width + x]; }
    void blur(float sigma);
};

class Canvas {
public:
    // Shapes, paints and spots are given in units of the picture at 100 %; scale is the
    // pixels per unit (1.25 for a picture drawn for 125 %), so the same drawing comes out
    // sharp at every scale.
    Canvas(int width, int height, Color background, float scale = 1);

    int width() const { return width_; }
    int height() const { return height_; }
    float scale() const { return scale_; }
    Color at(int x, int y) const { return pixels_[size_t(y) * width_ + x]; }
    void set(int x, int y, Color c) { pixels_[size_t(y) * width_ + x] = c; }

    // Paints c over the pixel with the given share of the pixel covered.
    void blend(int x, int y, Color c, float coverage);
    // Every pixel gets paint(centre of the pixel), painted over what is there.
    void paint(const std::function<Color(Vec)>& paint);
    // Anti-aliased: 4x4 samples a pixel near the edge of the shape.
    void fill(const Shape& shape, Color c);
    // A shape with an outline of the given width drawn outside it.
    void outlined(const Shape& shape, Color fill, Color line, float lineWidth = 1.3f);
    // A gaussian blob of colour c, alpha c.a at the centre.
    void spot(Vec centre, float sigma, Color c);
    void composite(const Mask& mask, int dx, int dy, Color c);

private:
    int width_, height_;
    float scale_;
    std::vector<Color> pixels_;
};
