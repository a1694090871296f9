#pragma once

#include <string>

#include "engine/widgets/widget.h"

namespace engine {

// A text label. Its colour is the node colour.
class Text : public Widget {
  public:
    Text() = default;
    static Text* create();
    static Text* create(const std::string& text, const std::string& fontName, float fontSize);

    bool isTextLabel() const override { return true; }

    void setString(const std::string& text) { text_ = text; }
    const std::string& getString() const { return text_; }
    void setFontSize(float size) { fontSize_ = size; }
    float getFontSize() const { return fontSize_; }
    void setFontName(const std::string& name) { fontName_ = name; }
    const std::string& getFontName() const { return fontName_; }

  private:
    std::string text_;
    std::string fontName_;
    float fontSize_ = 24;
};

}  // namespace engine
