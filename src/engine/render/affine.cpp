/*
 * Does the longer arithmetic of affine maps and axis-aligned rectangles. In a map, (a, b) is the
 * image of the x axis and (c, d) that of the y axis.
 */
#include "engine/render/affine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace engine {

// The minus sign makes positive angles clockwise: 90 degrees gives {0, -1, 1, 0}, which sends (1,
// 0) to (0, -1).
Affine Affine::rotation(float degrees) {
    const double radians = -degrees * std::numbers::pi / 180.0;
    const auto cosine = static_cast<float>(std::cos(radians));
    const auto sine = static_cast<float>(std::sin(radians));
    return Affine{cosine, sine, -sine, cosine, 0, 0};
}

Affine Affine::inverted() const {
    const float det = a * d - b * c;
    if (det == 0.0f || !std::isfinite(det)) {
        // Nothing maps back onto a collapsed node: every point goes nowhere.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return Affine{nan, nan, nan, nan, nan, nan};
    }
    const float ia = d / det;
    const float ib = -b / det;
    const float ic = -c / det;
    const float id = a / det;
    // The offset is the old one sent back through the inverse and negated. Scale 2 with offset
    // (10, 4) yields scale 0.5 with offset (-5, -2).
    return Affine{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

// Under rotation any corner can be the extreme one, so all four are mapped.
Rect Affine::boundsOf(const Rect& rect) const {
    const Vec2 corners[4] = {
        apply(rect.origin),
        apply(Vec2{rect.origin.x + rect.size.width, rect.origin.y}),
        apply(Vec2{rect.origin.x, rect.origin.y + rect.size.height}),
        apply(Vec2{rect.origin.x + rect.size.width, rect.origin.y + rect.size.height}),
    };
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect{{minX, minY}, {maxX - minX, maxY - minY}};
}

Rect intersection(const Rect& r1, const Rect& r2) {
    const float left = std::max(r1.origin.x, r2.origin.x);
    const float bottom = std::max(r1.origin.y, r2.origin.y);
    const float right = std::min(r1.origin.x + r1.size.width, r2.origin.x + r2.size.width);
    const float top = std::min(r1.origin.y + r1.size.height, r2.origin.y + r2.size.height);
    // Without this, spans 0..10 and 20..30 would give a width of -10. Rectangles that only share
    // an edge count as apart.
    if (right <= left || top <= bottom) {
        return Rect{{left, bottom}, {0, 0}};
    }
    return Rect{{left, bottom}, {right - left, top - bottom}};
}

// Strict comparisons, so a shared edge is no overlap. Unlike `intersection`, a zero-width
// rectangle strictly inside the other still counts.
bool intersects(const Rect& r1, const Rect& r2) {
    return r1.origin.x < r2.origin.x + r2.size.width && r2.origin.x < r1.origin.x + r1.size.width &&
           r1.origin.y < r2.origin.y + r2.size.height && r2.origin.y < r1.origin.y + r1.size.height;
}

}  // namespace engine
