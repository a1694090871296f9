#include "engine/widgets/loading_bar.h"

#include <algorithm>
#include <cmath>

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
    percent_ = std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 100.0f);
}

}  // namespace engine
