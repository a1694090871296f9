#pragma once

#include <string>

#include "engine/render/cached_text_layout.h"
#include "engine/types.h"

namespace engine {

struct DrawContext;

// The text of an entry field, or its placeholder (paler) when it is empty,
// on one line at the field's left, centred in its height.
struct FieldText {
    const std::string& text;
    const std::string& placeholder;
    const std::string& fontName;
    float fontSize;
    Color4B color;
};

// Kept clear between the field's edge and its text.
inline constexpr float kFieldTextInset = 12;

// Draws the field's text; with `caret`, a caret after it. The cache keeps
// the layout between frames.
void drawFieldText(const DrawContext& context, const CachedTextLayout& cache,
                   const FieldText& field, const Size& size, bool caret);

}  // namespace engine
