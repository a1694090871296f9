/*
 * Keeps a picture's name and hands it to the render backend, stretched over the node's content
 * size. While the node follows its content, setting a picture also gives it the picture's natural
 * size. The drawing sits in a free function that takes plain values, so it works without an
 * ImageView.
 */
#include "engine/widgets/image_view.h"

#include "engine/render/draw_walk.h"
#include "engine/render/image_size.h"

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

void ImageView::setImage(const std::string& image) {
    assignAndMark(image_, image);
    if (followsContent() && !image.empty()) {
        // When the provider knows no size for the picture, the node keeps the one it has.
        if (auto size = imageSizeProvider().imageSize(image)) {
            fitContent(*size);
        }
    }
}

void ImageView::draw(const DrawContext& context) const {
    drawPicture(context, image_, getContentSize(), nineSlice_, capInsets_, getColor());
}

void drawPicture(const DrawContext& context, const std::string& image, const Size& size,
                 bool nineSlice, const CapInsets& caps, const Color4B& tint) {
    if (image.empty() || size.width <= 0 || size.height <= 0) {
        return;
    }
    const Rect destination{{0, 0}, size};
    if (nineSlice) {
        context.backend.drawNineSlice(image, destination, caps, context.transform, tint,
                                      context.opacity);
    } else {
        // The source rectangle is in fractions of the picture, so 0, 0, 1, 1 is all of it.
        context.backend.drawImage(image, destination, Rect{{0, 0}, {1, 1}}, context.transform, tint,
                                  context.opacity);
    }
}

}  // namespace engine
