/*
 * Draws the single line of an entry field: its text, or the placeholder at half opacity while the
 * text is empty, laid out through the caller's cache, with an optional caret bar on top.
 */
#include "engine/widgets/field_text.h"

#include "engine/render/draw_walk.h"
#include "engine/render/render_backend.h"

namespace engine {

void drawFieldText(const DrawContext& context, const CachedTextLayout& cache,
                   const FieldText& field, const Size& size, bool caret) {
    const bool showPlaceholder = field.text.empty();
    const std::string& shown = showPlaceholder ? field.placeholder : field.text;
    TextStyle style;
    style.fontName = field.fontName;
    style.fontSize = field.fontSize;
    style.vAlign = TextVAlignment::Center;
    // The inset is taken off both sides, so a field 200 wide leaves 176 for its text.
    const Size box{size.width - 2 * kFieldTextInset, size.height};
    const TextLayout& layout = cache.get(shown, style, box);
    const Affine inset = context.transform * Affine::translation(kFieldTextInset, 0);
    Color4B color = field.color;
    if (showPlaceholder) {
        color.a = static_cast<std::uint8_t>(color.a / 2);
    }
    if (!shown.empty()) {
        context.backend.drawText(layout, inset, color, context.opacity);
    }
    if (caret) {
        // Beside a placeholder the caret stands at the start; after text of width 50 from x 0 its
        // left edge is at 52.
        const float x = showPlaceholder || layout.lines.empty()
                            ? 0
                            : layout.lines.back().origin.x + layout.lines.back().width;
        const float height = layout.lineHeight * 0.8f;
        context.backend.fillRect(Rect{{x + 2, (size.height - height) / 2}, {3, height}}, inset,
                                 field.color, context.opacity);
    }
}

}  // namespace engine
