#pragma once

#include <string>

#include "engine/redraw.h"
#include "engine/render/cached_text_layout.h"
#include "engine/render/text_layout.h"
#include "engine/widgets/widget.h"

namespace engine {

// A text label. Its colour is the node colour. "\n" starts a new line; with
// a wrap width, lines also break between words. While it follows its
// content (no size set) its content size is the size of its text; a set
// size keeps, and the text is placed in it by the alignments.
class Text : public Widget {
  public:
    Text() = default;
    static Text* create();
    static Text* create(const std::string& text, const std::string& fontName, float fontSize);

    bool isTextLabel() const override { return true; }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontSize(float size);
    float getFontSize() const { return style_.fontSize; }
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return style_.fontName; }
    // 0 (the default): no wrapping.
    void setWrapWidth(float width);
    float getWrapWidth() const { return style_.wrapWidth; }
    void setTextHorizontalAlignment(TextHAlignment alignment) {
        assignAndMark(style_.hAlign, alignment);
    }
    TextHAlignment getTextHorizontalAlignment() const { return style_.hAlign; }
    void setTextVerticalAlignment(TextVAlignment alignment) {
        assignAndMark(style_.vAlign, alignment);
    }
    TextVAlignment getTextVerticalAlignment() const { return style_.vAlign; }
    const TextStyle& getTextStyle() const { return style_; }
    // The lines as drawn in the present content size.
    const TextLayout& getTextLayout() const;

    void draw(const DrawContext& context) const override;

  private:
    std::string text_;
    TextStyle style_;
    CachedTextLayout layout_;

    void measure();
};

}  // namespace engine
