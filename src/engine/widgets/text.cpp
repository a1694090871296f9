#include "engine/widgets/text.h"

namespace engine {

Text* Text::create() {
    return createAutoreleased<Text>();
}

Text* Text::create(const std::string& text, const std::string& fontName, float fontSize) {
    Text* label = create();
    label->setString(text);
    label->setFontName(fontName);
    label->setFontSize(fontSize);
    return label;
}

}  // namespace engine
