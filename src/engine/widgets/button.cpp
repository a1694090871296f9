#include "engine/widgets/button.h"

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
}

const std::string& Button::getCurrentImage() const {
    if (!isEnabled() && !disabledImage_.empty()) {
        return disabledImage_;
    }
    if (isHighlighted() && !pressedImage_.empty()) {
        return pressedImage_;
    }
    return normalImage_;
}

}  // namespace engine
