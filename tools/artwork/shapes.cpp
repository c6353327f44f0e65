/*
 * Describes shapes as signed distance functions: a Shape maps a point to its distance from the
 * edge, negative inside and zero on it. Primitives capture their parameters by value in lambdas;
 * combinators wrap other Shapes, using min for union, max for intersection and subtraction, and
 * moving the query point for rotation, mirroring and scaling. bezier yields points for polyline
 * instead of a Shape.
 */
#include "shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

float length(float x, float y) { return std::sqrt(x * x + y * y); }

// Projects p onto ab, clamped to the segment: a (0,0), b (10,0), p (15,3) gives h = 1.5, clamped
// to 1, distance from b = 5.83. A zero-length segment gives the distance to a.
float segmentDistance(Vec p, Vec a, Vec b) {
    const float bx = b.x - a.x, by = b.y - a.y;
    const float px = p.x - a.x, py = p.y - a.y;
    const float len2 = bx * bx + by * by;
    const float h = len2 > 0 ? std::clamp((px * bx + py * by) / len2, 0.0f, 1.0f) : 0.0f;
    return length(px - bx * h, py - by * h);
}

}  // namespace

Shape circle(Vec c, float r) {
    return [=](Vec p) { return length(p.x - c.x, p.y - c.y) - r; };
}

Shape ellipse(Vec c, float rx, float ry) {
    // A close estimate of the true distance; exact on the edge itself.
    return [=](Vec p) {
        const float x = p.x - c.x, y = p.y - c.y;
        const float k0 = length(x / rx, y / ry);
        const float k1 = length(x / (rx * rx), y / (ry * ry));
        // k1 is 0 only at the centre, which gets minus the smaller radius: -30 for radii 30 and
        // 35.
        if (k1 == 0) return -std::min(rx, ry);
        return k0 * (k0 - 1) / k1;
    };
}

Shape roundRect(float x0, float y0, float x1, float y1, float r) {
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // Half extents of the inner rectangle whose corners are rounded by r.
    const float hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
    return [=](Vec p) {
        const float qx = std::abs(p.x - cx) - hx, qy = std::abs(p.y - cy) - hy;
        return length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
    };
}

Shape polygon(std::vector<Vec> v) {
    return [v = std::move(v)](Vec p) {
        // d is the distance to the nearest edge; j starts at the last vertex so the closing edge
        // counts. Crossings of a ray to the right decide the sign, even-odd.
        float d = 1e30f;
        bool inside = false;
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
            d = std::min(d, segmentDistance(p, v[j], v[i]));
            // The division runs only when the edge's ends lie on opposite sides of p.y, so its
            // denominator is never zero.
            if ((v[i].y > p.y) != (v[j].y > p.y) &&
                p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
                inside = !inside;
        }
        return inside ? -d : d;
    };
}

Shape capsule(Vec a, Vec b, float r) {
    return [=](Vec p) { return segmentDistance(p, a, b) - r; };
}

Shape polyline(std::vector<Vec> v, float r) {
    return [v = std::move(v), r](Vec p) {
        float d = 1e30f;
        // Open: no closing segment and no inside, just a band of half-width r around the line.
        for (size_t i = 1; i < v.size(); ++i) d = std::min(d, segmentDistance(p, v[i - 1], v[i]));
        return d - r;
    };
}

Shape unite(Shape a, Shape b) {
    return [=](Vec p) { return std::min(a(p), b(p)); };
}

Shape intersect(Shape a, Shape b) {
    return [=](Vec p) { return std::max(a(p), b(p)); };
}

Shape subtract(Shape a, Shape b) {
    // Points inside b count as outside the result.
    return [=](Vec p) { return std::max(a(p), -b(p)); };
}

Shape grow(Shape s, float d) {
    return [=](Vec p) { return s(p) - d; };
}

Shape ring(Shape s, float halfWidth) {
    // A band of width 2 * halfWidth centred on the edge of s.
    return [=](Vec p) { return std::abs(s(p)) - halfWidth; };
}

Shape rotate(Shape s, Vec c, float degrees) {
    // The point is turned by the opposite angle before asking s, which turns the shape itself by
    // degrees about c.
    const float a = -degrees * std::numbers::pi_v<float> / 180;
    const float cs = std::cos(a), sn = std::sin(a);
    return [=](Vec p) {
        const float x = p.x - c.x, y = p.y - c.y;
        return s({c.x + x * cs - y * sn, c.y + x * sn + y * cs});
    };
}

Shape mirrorX(Shape s, float axis) {
    return [=](Vec p) { return s({2 * axis - p.x, p.y}); };
}

Shape scale(Shape s, float f) {
    // Distances are multiplied back by f: a unit circle scaled by 16 reports 16 at the point (32,
    // 0).
    return [=](Vec p) { return s({p.x / f, p.y / f}) * f; };
}

// steps + 1 points of a quadratic curve with exact ends; t = 0.5 gives 0.25 p0 + 0.5 p1 + 0.25 p2.
std::vector<Vec> bezier(Vec p0, Vec p1, Vec p2, int steps) {
    std::vector<Vec> out;
    for (int i = 0; i <= steps; ++i) {
        const float t = float(i) / steps, u = 1 - t;
        out.push_back({u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x, u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y});
    }
    return out;
}
