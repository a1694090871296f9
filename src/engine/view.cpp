/*
 * Creates autoreleased views from a name, a rectangle and a zoom.
 */
#include "engine/view.h"

namespace engine {

View* View::create(const std::string& name, const Rect& rect, float zoom) {
    return createAutoreleased<View>(name, rect, zoom);
}

}  // namespace engine
