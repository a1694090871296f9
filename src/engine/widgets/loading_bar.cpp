/*
 * Draws a percentage of a picture by cutting the same share out of the source and the destination.
 * The percentage is limited when it is set, so drawing can divide it by 100 and use it as a
 * fraction without checking its upper end.
 */
#include "engine/widgets/loading_bar.h"

#include <algorithm>
#include <cmath>

#include "engine/render/draw_walk.h"
#include "engine/render/image_size.h"
#include "engine/render/render_backend.h"

namespace engine {

LoadingBar* LoadingBar::create() {
    return createAutoreleased<LoadingBar>();
}

LoadingBar* LoadingBar::create(const std::string& image, float percent) {
    LoadingBar* bar = create();
    bar->setImage(image);
    bar->setPercent(percent);
    return bar;
}

void LoadingBar::setPercent(float percent) {
    // NaN needs its own test because std::clamp would hand it straight back.
    assignAndMark(percent_, std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 100.0f));
}

void LoadingBar::setImage(const std::string& image) {
    assignAndMark(image_, image);
    if (followsContent() && !image.empty()) {
        if (auto size = imageSizeProvider().imageSize(image)) {
            fitContent(*size);
        }
    }
}

void LoadingBar::draw(const DrawContext& context) const {
    const Size& size = getContentSize();
    const float fraction = percent_ / 100.0f;
    if (image_.empty() || fraction <= 0 || size.width <= 0 || size.height <= 0) {
        return;
    }
    // The filled part shows the same part of the picture: the bar is
    // uncovered, not squeezed.
    const float start = direction_ == Direction::LeftToRight ? 0.0f : 1.0f - fraction;
    // At 25 percent from the right, a bar 200 wide has start 0.75: it fills x 150 to 200 with the
    // last quarter of the picture.
    const Rect destination{{start * size.width, 0}, {fraction * size.width, size.height}};
    const Rect source{{start, 0}, {fraction, 1}};
    context.backend.drawImage(image_, destination, source, context.transform, getColor(),
                              context.opacity);
}

}  // namespace engine
