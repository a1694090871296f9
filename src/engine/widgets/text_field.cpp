/*
 * Draws the field by handing its text, placeholder, font and node colour to drawFieldText, along
 * with its cached layout.
 */
#include "engine/widgets/text_field.h"

#include "engine/widgets/field_text.h"

namespace engine {

TextField* TextField::create() {
    return createAutoreleased<TextField>();
}

void TextField::draw(const DrawContext& context) const {
    drawFieldText(context, layout_,
                  FieldText{text_, placeholder_, fontName_, fontSize_, getColor()},
                  getContentSize(), false);
}

}  // namespace engine
