/*
 * Keeps the last text layout and redoes it only when an input differs.
 */
#include "engine/render/cached_text_layout.h"

namespace engine {

namespace {

bool sameStyle(const TextStyle& a, const TextStyle& b) {
    return a.fontName == b.fontName && a.fontSize == b.fontSize && a.wrapWidth == b.wrapWidth &&
           a.hAlign == b.hAlign && a.vAlign == b.vAlign;
}

}  // namespace

const TextLayout& CachedTextLayout::get(const std::string& text, const TextStyle& style,
                                        const Size& box) const {
    const std::uint64_t generation = textMeasurerGeneration();
    // The text is compared last, after the cheaper checks.
    if (!valid_ || generation != generation_ || !(box == box_) || !sameStyle(style, style_) ||
        text != text_) {
        layout_ = layoutText(text, style, box, textMeasurer());
        text_ = text;
        style_ = style;
        box_ = box;
        generation_ = generation;
        valid_ = true;
    }
    // Refers to the cached member, so a later call with other inputs overwrites what the caller
    // sees.
    return layout_;
}

}  // namespace engine
