#pragma once

#include <string>

#include "engine/render/affine.h"
#include "engine/render/text_layout.h"
#include "engine/types.h"

namespace engine {

// Widths of a nine-slice picture's fixed borders, in picture pixels. All
// zero: a third of the picture on each side.
struct CapInsets {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    bool isZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    friend bool operator==(const CapInsets&, const CapInsets&) = default;
};

// What the engine draws with. Every call gives `transform`, the map from the
// drawing node's own space (design units, y up, origin at its bottom-left
// corner) to world design units, and `opacity` (0..1), the node's opacity
// combined with its ancestors'; a backend turns world units into pixels.
// Colours multiply the picture (white leaves it as it is); a colour's alpha
// multiplies the opacity.
class RenderBackend {
  public:
    virtual ~RenderBackend() = default;

    // `image` stretched over `destination`. `source` picks a part of the
    // picture as fractions of its width and height, origin at its top-left
    // corner; {0, 0, 1, 1} is all of it.
    virtual void drawImage(const std::string& image, const Rect& destination, const Rect& source,
                           const Affine& transform, const Color4B& tint, float opacity) = 0;
    // `image` over `destination` with its corners at their own size and its
    // edges and middle stretched.
    virtual void drawNineSlice(const std::string& image, const Rect& destination,
                               const CapInsets& caps, const Affine& transform, const Color4B& tint,
                               float opacity) = 0;
    virtual void drawText(const TextLayout& text, const Affine& transform, const Color4B& color,
                          float opacity) = 0;
    virtual void fillRect(const Rect& rect, const Affine& transform, const Color4B& color,
                          float opacity) = 0;
    // Nothing drawn until the matching pop shows outside `worldRect` (world
    // design units). The draw walk passes rectangles already intersected
    // with the enclosing clip.
    virtual void pushClip(const Rect& worldRect) = 0;
    virtual void popClip() = 0;
};

}  // namespace engine
