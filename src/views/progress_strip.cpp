/*
 * Builds a bar of two layers, a track with a fill above it, and hangs it hidden under a page's
 * header. addTo creates, builds and places the strip before the page receives it; showPercent
 * later sets the fill and makes the strip visible. showPercent and getPercent use fill_ without a
 * check and rely on addTo returning a strip only after build has succeeded.
 */
#include "views/progress_strip.h"

#include <new>

#include "engine/widgets/image_view.h"
#include "engine/widgets/loading_bar.h"

namespace {

constexpr const char* kPicture = "images/white.png";
// The accent on a light track: 4.0 : 1 between them, 5.0 : 1 on white.
constexpr engine::Color4B kTrackColour{222, 226, 230, 255};
constexpr engine::Color4B kFillColour{20, 112, 204, 255};

}  // namespace

ProgressStrip* ProgressStrip::addTo(engine::Node* page, float headerHeight) {
    if (page == nullptr) {
        return nullptr;
    }
    auto* strip = new (std::nothrow) ProgressStrip();
    if (strip == nullptr) {
        return nullptr;
    }
    const engine::Size size = page->getContentSize();
    if (!strip->init() || !strip->build(size.width)) {
        // Autorelease has not been called yet, so nothing else will free the strip.
        delete strip;
        return nullptr;
    }
    strip->autorelease();
    strip->setAnchorPoint(engine::Vec2{0, 1});
    // The anchor is the top left corner, so y is the strip's top edge: a page 1280 high with a
    // header of 100 puts it at 1180, and the bar reaches down to 1172.
    strip->setPosition(0, size.height - headerHeight);
    strip->setVisible(false);
    page->addChild(strip, kZOrder, kName);
    return strip;
}

bool ProgressStrip::build(float width) {
    setContentSize(engine::Size{width, kHeight});
    auto* track = engine::ImageView::create(kPicture, true);
    fill_ = engine::LoadingBar::create(kPicture, 0);
    if (track == nullptr || fill_ == nullptr) {
        return false;
    }
    for (engine::Node* part :
         {static_cast<engine::Node*>(track), static_cast<engine::Node*>(fill_)}) {
        part->setAnchorPoint(engine::Vec2{0, 0});
        part->setPosition(0, 0);
        part->setContentSize(engine::Size{width, kHeight});
    }
    track->setColor(kTrackColour);
    fill_->setColor(kFillColour);
    addChild(track, 0, "Track");
    addChild(fill_, 1, "Fill");
    return true;
}

void ProgressStrip::showPercent(float percent) {
    fill_->setPercent(percent);
    setVisible(true);
}

float ProgressStrip::getPercent() const {
    return fill_->getPercent();
}
