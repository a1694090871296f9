#pragma once

#include "engine/types.h"

namespace engine {

// A 2-D affine map: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
    float a = 1;
    float b = 0;
    float c = 0;
    float d = 1;
    float tx = 0;
    float ty = 0;

    static Affine translation(float x, float y) { return Affine{1, 0, 0, 1, x, y}; }
    static Affine scaling(float sx, float sy) { return Affine{sx, 0, 0, sy, 0, 0}; }
    // Clockwise by `degrees` with y pointing up, as node rotations turn.
    static Affine rotation(float degrees);

    Vec2 apply(const Vec2& p) const { return Vec2{a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // This map after `inner`: (this * inner)(p) == this(inner(p)).
    Affine operator*(const Affine& inner) const {
        return Affine{a * inner.a + c * inner.b,        b * inner.a + d * inner.b,
                      a * inner.c + c * inner.d,        b * inner.c + d * inner.d,
                      a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
    }
    // The inverse map; when this one is singular, a map to not-a-number.
    Affine inverted() const;
    // No rotation or shear: rectangles stay axis-aligned.
    bool isAxisAligned() const { return b == 0 && c == 0; }
    // The axis-aligned box around the image of `rect`.
    Rect boundsOf(const Rect& rect) const;
    friend bool operator==(const Affine&, const Affine&) = default;
};

// The overlap of two rectangles; an empty one (zero size) when they do not meet.
Rect intersection(const Rect& a, const Rect& b);
bool intersects(const Rect& a, const Rect& b);

}  // namespace engine
