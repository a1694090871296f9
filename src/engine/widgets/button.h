#pragma once

#include <string>

#include "engine/redraw.h"
#include "engine/render/cached_text_layout.h"
#include "engine/render/render_backend.h"
#include "engine/types.h"
#include "engine/widgets/widget.h"

namespace engine {

// A push button: clicks when a touch that began on it is released inside
// it. It shows its normal, pressed or disabled picture (the normal one when
// the other is not set) and a title; it may hold other nodes as children.
// Not bright (dimmed), it shows its dimmed picture, else its disabled one,
// else the normal picture darkened. Until a size is set it takes the size of its
// normal picture.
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
    void setDimmedImage(const std::string& image) { assignAndMark(dimmedImage_, image); }
    const std::string& getDimmedImage() const { return dimmedImage_; }
    // The picture for the present state: disabled, else pressed, else
    // dimmed (not bright: the dimmed picture, else the disabled one), else
    // normal; a state without its own picture falls through to the next.
    const std::string& getCurrentImage() const;
    // The tint the picture is drawn with: the node colour, darkened when
    // dimmed without a dimmed picture.
    Color4B getCurrentTint() const;
    // The darkening of a dimmed button without a dimmed picture.
    static constexpr float kDimmedShade = 0.6f;

    void setNineSlice(bool on) { assignAndMark(nineSlice_, on); }
    bool isNineSlice() const { return nineSlice_; }
    void setCapInsets(const CapInsets& insets) { assignAndMark(capInsets_, insets); }
    const CapInsets& getCapInsets() const { return capInsets_; }

    void setTitleText(const std::string& text) { assignAndMark(titleText_, text); }
    const std::string& getTitleText() const { return titleText_; }
    void setTitleFontSize(float size) { assignAndMark(titleFontSize_, size); }
    float getTitleFontSize() const { return titleFontSize_; }
    void setTitleFontName(const std::string& name) { assignAndMark(titleFontName_, name); }
    const std::string& getTitleFontName() const { return titleFontName_; }
    void setTitleColor(const Color4B& color) { assignAndMark(titleColor_, color); }
    const Color4B& getTitleColor() const { return titleColor_; }

    void draw(const DrawContext& context) const override;

  private:
    std::string normalImage_;
    std::string pressedImage_;
    std::string disabledImage_;
    std::string dimmedImage_;
    CapInsets capInsets_;
    CachedTextLayout titleLayout_;
    bool nineSlice_ = false;
    std::string titleText_;
    std::string titleFontName_;
    float titleFontSize_ = 24;
    Color4B titleColor_;
};

}  // namespace engine
