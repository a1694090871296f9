/*
 * Holds a string and its style, and measures them again after a change of text, font or wrap width
 * so that a label following its content fits it. Drawing uses a cached layout made for the present
 * content size.
 */
#include "engine/widgets/text.h"

#include "engine/render/draw_walk.h"
#include "engine/render/render_backend.h"

namespace engine {

Text* Text::create() {
    return createAutoreleased<Text>();
}

Text* Text::create(const std::string& text, const std::string& fontName, float fontSize) {
    Text* label = create();
    label->setFontName(fontName);
    label->setFontSize(fontSize);
    // Set last, so the font changes before it measure an empty string.
    label->setString(text);
    return label;
}

void Text::setString(const std::string& text) {
    if (text != text_) {
        text_ = text;
        markSceneDirty();
        measure();
    }
}

void Text::setFontSize(float size) {
    assignAndMark(style_.fontSize, size);
    measure();
}

void Text::setFontName(const std::string& name) {
    assignAndMark(style_.fontName, name);
    measure();
}

void Text::setWrapWidth(float width) {
    // Negative widths and NaN both become 0, which means no wrapping.
    assignAndMark(style_.wrapWidth, width > 0 ? width : 0);
    measure();
}

void Text::measure() {
    // A label with a size of its own is not resized.
    if (followsContent()) {
        fitContent(measureText(text_, style_, textMeasurer()));
    }
}

const TextLayout& Text::getTextLayout() const {
    return layout_.get(text_, style_, getContentSize());
}

void Text::draw(const DrawContext& context) const {
    if (text_.empty()) {
        return;
    }
    context.backend.drawText(getTextLayout(), context.transform, getColor(), context.opacity);
}

}  // namespace engine
