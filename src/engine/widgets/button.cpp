/*
 * Chooses a button's picture and tint for its present state and draws them with the title on top.
 * `draw` takes the picture from `getCurrentImage` and the colour from `getCurrentTint`, which
 * itself calls `getCurrentImage` to learn whether the dimmed look already has its own picture.
 */
#include "engine/widgets/button.h"

#include "engine/render/draw_walk.h"
#include "engine/render/image_size.h"
#include "engine/widgets/image_view.h"

namespace engine {

Button::Button() {
    setTouchEnabled(true);
}

Button* Button::create() {
    return createAutoreleased<Button>();
}

Button* Button::create(const std::string& normal, const std::string& pressed,
                       const std::string& disabled) {
    Button* button = create();
    button->loadTextures(normal, pressed, disabled);
    return button;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled) {
    normalImage_ = normal;
    pressedImage_ = pressed;
    disabledImage_ = disabled;
    // Runs only while the button still follows its content; a picture whose size cannot be found
    // leaves the present size as it is.
    if (followsContent() && !normal.empty()) {
        if (auto size = imageSizeProvider().imageSize(normal)) {
            fitContent(*size);
        }
    }
}

const std::string& Button::getCurrentImage() const {
    if (!isEnabled() && !disabledImage_.empty()) {
        return disabledImage_;
    }
    if (isHighlighted() && !pressedImage_.empty()) {
        return pressedImage_;
    }
    if (!isBright()) {
        // Without a picture of its own, dimmed looks like disabled.
        if (!dimmedImage_.empty()) {
            return dimmedImage_;
        }
        if (!disabledImage_.empty()) {
            return disabledImage_;
        }
    }
    return normalImage_;
}

Color4B Button::getCurrentTint() const {
    Color4B tint = getColor();
    const std::string& image = getCurrentImage();
    // Compares addresses, not names: `getCurrentImage` returns a reference to a member, so a
    // pressed picture that shares its name with the disabled one is still darkened.
    const bool ownPicture = &image == &disabledImage_ || &image == &dimmedImage_;
    if (!isBright() && !ownPicture) {
        // The cast drops the fraction; a full channel of 255 becomes 153. Alpha is passed on
        // unchanged, so dimming adds no transparency.
        auto shade = [](std::uint8_t c) {
            return static_cast<std::uint8_t>(static_cast<float>(c) * kDimmedShade);
        };
        tint = Color4B{shade(tint.r), shade(tint.g), shade(tint.b), tint.a};
    }
    return tint;
}

void Button::draw(const DrawContext& context) const {
    const Size& size = getContentSize();
    drawPicture(context, getCurrentImage(), size, nineSlice_, capInsets_, getCurrentTint());
    if (titleText_.empty()) {
        return;
    }
    TextStyle style;
    style.fontName = titleFontName_;
    style.fontSize = titleFontSize_;
    style.hAlign = TextHAlignment::Center;
    style.vAlign = TextVAlignment::Center;
    context.backend.drawText(titleLayout_.get(titleText_, style, size), context.transform,
                             titleColor_, context.opacity);
}

}  // namespace engine
