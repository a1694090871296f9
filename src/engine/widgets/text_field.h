#pragma once

#include <string>

#include "engine/redraw.h"
#include "engine/render/cached_text_layout.h"
#include "engine/widgets/widget.h"

namespace engine {

// A text field as placed in a layout file: text, placeholder, maximum
// length and font. Pages turn it into a platform edit box (EditBox), which
// does the typing; its text colour is the node colour.
class TextField : public Widget {
  public:
    TextField() = default;
    static TextField* create();

    void setString(const std::string& text) { assignAndMark(text_, text); }
    const std::string& getString() const { return text_; }
    void setPlaceHolder(const std::string& text) { assignAndMark(placeholder_, text); }
    const std::string& getPlaceHolder() const { return placeholder_; }
    // In characters; 0 means no limit.
    void setMaxLength(int length) { maxLength_ = length > 0 ? length : 0; }
    int getMaxLength() const { return maxLength_; }
    void setFontSize(float size) { assignAndMark(fontSize_, size); }
    float getFontSize() const { return fontSize_; }
    void setFontName(const std::string& name) { assignAndMark(fontName_, name); }
    const std::string& getFontName() const { return fontName_; }

    void draw(const DrawContext& context) const override;

  private:
    CachedTextLayout layout_;
    std::string text_;
    std::string placeholder_;
    std::string fontName_;
    float fontSize_ = 24;
    int maxLength_ = 0;
};

}  // namespace engine
