#pragma once

#include <string>

#include "engine/types.h"
#include "engine/widgets/widget.h"

namespace engine {

// A push button: clicks when a touch that began on it is released inside
// it. It shows its normal, pressed or disabled picture (the normal one when
// the other is not set) and a title; it may hold other nodes as children.
class Button : public Widget {
  public:
    Button();
    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "");

    void loadTextures(const std::string& normal, const std::string& pressed,
                      const std::string& disabled);
    const std::string& getNormalImage() const { return normalImage_; }
    const std::string& getPressedImage() const { return pressedImage_; }
    const std::string& getDisabledImage() const { return disabledImage_; }
    // The picture for the present state.
    const std::string& getCurrentImage() const;

    void setTitleText(const std::string& text) { titleText_ = text; }
    const std::string& getTitleText() const { return titleText_; }
    void setTitleFontSize(float size) { titleFontSize_ = size; }
    float getTitleFontSize() const { return titleFontSize_; }
    void setTitleFontName(const std::string& name) { titleFontName_ = name; }
    const std::string& getTitleFontName() const { return titleFontName_; }
    void setTitleColor(const Color4B& color) { titleColor_ = color; }
    const Color4B& getTitleColor() const { return titleColor_; }

  private:
    std::string normalImage_;
    std::string pressedImage_;
    std::string disabledImage_;
    std::string titleText_;
    std::string titleFontName_;
    float titleFontSize_ = 24;
    Color4B titleColor_;
};

}  // namespace engine
