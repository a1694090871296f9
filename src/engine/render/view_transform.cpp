/*
 * Computes the scale and offset that fit the design area into a frame, from given sizes or the
 * director's.
 */
#include "engine/render/view_transform.h"

#include <algorithm>

#include "engine/director.h"

namespace engine {

ViewTransform ViewTransform::showAll(const Size& framePixels, const Size& design) {
    ViewTransform view;
    if (design.width <= 0 || design.height <= 0 || framePixels.width <= 0 ||
        framePixels.height <= 0) {
        // The default scale of 1 keeps toDesign from dividing by zero.
        return view;
    }
    // A 960 by 640 design in 1920 by 1080 scales by 1.6875, leaving bars of 150 left and right.
    view.scale = std::min(framePixels.width / design.width, framePixels.height / design.height);
    view.offset = Vec2{(framePixels.width - design.width * view.scale) / 2,
                       (framePixels.height - design.height * view.scale) / 2};
    view.designWidth = design.width;
    view.designHeight = design.height;
    return view;
}

ViewTransform ViewTransform::current() {
    const Director* director = Director::getInstance();
    return showAll(director->getFrameSize(), director->getWinSize());
}

}  // namespace engine
