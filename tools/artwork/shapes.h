// Shapes as signed distance functions: negative inside, positive outside, roughly
// the distance in pixels to the edge. Canvas::fill only needs the sign, and uses the
// magnitude to skip pixels far from any edge; combinators keep that property.
#pragma once

#include <functional>
#include <vector>

struct Vec {
    float x = 0, y = 0;
};

using Shape = std::function<float(Vec)>;

Shape circle(Vec c, float r);
Shape ellipse(Vec c, float rx, float ry);
Shape roundRect(float x0, float y0, float x1, float y1, float r = 0);
Shape polygon(std::vector<Vec> points);
Shape capsule(Vec a, Vec b, float r);
// A stroke of width 2r along the points, round at the joints and ends.
Shape polyline(std::vector<Vec> points, float r);

Shape unite(Shape a, Shape b);
Shape intersect(Shape a, Shape b);
Shape subtract(Shape a, Shape b);
Shape grow(Shape s, float d);          // d < 0 shrinks
Shape ring(Shape s, float halfWidth);  // a band of 2*halfWidth along the edge
Shape rotate(Shape s, Vec centre, float degrees);
Shape mirrorX(Shape s, float axis);  // reflected across the vertical line x = axis
Shape scale(Shape s, float factor);  // about the origin

// Points of a quadratic Bezier curve, for polyline().
std::vector<Vec> bezier(Vec p0, Vec p1, Vec p2, int steps = 16);
