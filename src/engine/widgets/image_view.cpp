#include "engine/widgets/image_view.h"

namespace engine {

ImageView* ImageView::create() {
    return createAutoreleased<ImageView>();
}

ImageView* ImageView::create(const std::string& image, bool nineSlice) {
    ImageView* view = create();
    view->setImage(image);
    view->setNineSlice(nineSlice);
    return view;
}

}  // namespace engine
