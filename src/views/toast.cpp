/*
 * Shows one timed notice at a time over a parent node. show removes the notice it finds under
 * kName, builds and attaches a new one, then schedules its removal after kShowTime. build does the
 * measuring: it fits the label first, derives the chip's size from the result, and then places
 * both. Callers get a pointer they do not own.
 */
#include "views/toast.h"

#include <algorithm>
#include <new>

#include "app/main_scene.h"
#include "engine/director.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/text.h"

namespace {

// The chip: a near-black slate, white text on it well above 4.5 : 1.
constexpr engine::Color4B kChipColour{40, 46, 54, 240};
constexpr engine::Color4B kTextColour{255, 255, 255, 255};
constexpr const char* kChipPicture = "images/card.png";
constexpr engine::CapInsets kChipInsets{28, 28, 28, 28};

}  // namespace

Toast* Toast::show(const std::string& text) {
    return show(MainScene::getInstance(), text);
}

Toast* Toast::show(engine::Node* parent, const std::string& text) {
    // An empty text returns before the lookup below, so a notice already shown stays up.
    if (parent == nullptr || text.empty()) {
        return nullptr;
    }
    // Removed before the new toast is added, so kName stays unique under the parent and shownOver
    // finds the current one.
    if (Toast* previous = shownOver(parent)) {
        previous->removeFromParentAndCleanup(true);
    }
    auto* toast = new (std::nothrow) Toast();
    if (toast == nullptr) {
        return nullptr;
    }
    if (!toast->init() || !toast->build(text)) {
        delete toast;
        return nullptr;
    }
    toast->autorelease();
    parent->addChild(toast, kZOrder, kName);
    toast->scheduleOnce([toast](float /*dt*/) { toast->removeFromParentAndCleanup(true); },
                        kShowTime, kHideTimerKey);
    return toast;
}

Toast* Toast::shownOver(const engine::Node* parent) {
    return parent != nullptr ? parent->childNamed<Toast>(kName) : nullptr;
}

bool Toast::build(const std::string& text) {
    text_ = text;
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    const float widest = window.width - 2 * kSideMargin;

    label_ = engine::Text::create(text, "", kFontSize);
    chip_ = engine::ImageView::create(kChipPicture, true);
    if (label_ == nullptr || chip_ == nullptr) {
        return false;
    }
    label_->setColor(kTextColour);
    // One line: a long text first gets smaller, and only past the smallest
    // size breaks, so it never runs off the chip.
    float textWidth = label_->getContentSize().width;
    if (textWidth > widest - 2 * kPadding) {
        // Scales the type by room over width. In a window 720 wide the room is 720 - 64 - 64 =
        // 592, so a text 640 wide gets 28 * 592 / 640 = 25.9. One 800 wide would need 20.7, is
        // held at 24 and then still has to wrap.
        const float fitted = kFontSize * (widest - 2 * kPadding) / textWidth;
        label_->setFontSize(std::max(kSmallestFontSize, fitted));
        textWidth = label_->getContentSize().width;
        if (textWidth > widest - 2 * kPadding) {
            label_->setWrapWidth(widest - 2 * kPadding);
            label_->setTextHorizontalAlignment(engine::TextHAlignment::Center);
            textWidth = label_->getContentSize().width;
        }
    }
    const float chipWidth = std::min(widest, textWidth + 2 * kPadding);
    // A label up to 40 high keeps the chip at 72; one 90 high makes it 122, with 16 above and
    // below the text.
    const float chipHeight = std::max(kHeight, label_->getContentSize().height + kPadding);

    setContentSize(engine::Size{chipWidth, chipHeight});
    setAnchorPoint(engine::Vec2{0.5f, 0});
    setPosition(window.width / 2, kBottom);

    chip_->setCapInsets(kChipInsets);
    chip_->setContentSize(engine::Size{chipWidth, chipHeight});
    chip_->setColor(kChipColour);
    chip_->setPosition(chipWidth / 2, chipHeight / 2);
    addChild(chip_);
    label_->setPosition(chipWidth / 2, chipHeight / 2);
    addChild(label_);
    return true;
}
