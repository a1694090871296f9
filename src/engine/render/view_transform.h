#pragma once

#include "engine/types.h"

namespace engine {

// Design units (y up) to a frame's pixels (y down) under show-all: one
// scale for both axes, the design area centred with bars on the two sides
// that are left over.
struct ViewTransform {
    float scale = 1;
    Vec2 offset;  // pixels from the frame's top-left to the design area's
    float designWidth = 0;
    float designHeight = 0;

    static ViewTransform showAll(const Size& framePixels, const Size& design);
    // For the director's frame size and design resolution now.
    static ViewTransform current();

    Vec2 toPixels(const Vec2& design) const {
        return Vec2{offset.x + design.x * scale, offset.y + (designHeight - design.y) * scale};
    }
    // A host's touch or pointer position to design units.
    Vec2 toDesign(const Vec2& pixel) const {
        return Vec2{(pixel.x - offset.x) / scale, designHeight - (pixel.y - offset.y) / scale};
    }
};

}  // namespace engine
