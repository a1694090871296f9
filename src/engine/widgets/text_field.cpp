#include "engine/widgets/text_field.h"

namespace engine {

TextField* TextField::create() {
    return createAutoreleased<TextField>();
}

}  // namespace engine
