/*
 * Wraps a nine-sliced button in a node and keeps its label, width and visibility in step with a
 * count. `create` returns the node only once `build` has made the button, so `setCount` can use it
 * without a null check. The node starts hidden until a positive count arrives.
 */
#include "views/new_rows_pill.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>

#include "engine/widgets/button.h"
#include "engine/widgets/text.h"
#include "text/fill_text.h"
#include "text/language_csv_reader.h"

namespace {
constexpr engine::CapInsets kFillInsets{20, 20, 20, 20};
}  // namespace

NewRowsPill* NewRowsPill::create(std::function<void()> onTap) {
    auto* pill = new (std::nothrow) NewRowsPill();
    if (pill == nullptr) {
        return nullptr;
    }
    if (!pill->init() || !pill->build(std::move(onTap))) {
        // Not yet in the autorelease pool, so a failed node is deleted directly.
        delete pill;
        return nullptr;
    }
    pill->autorelease();
    return pill;
}

bool NewRowsPill::build(std::function<void()> onTap) {
    button_ = engine::Button::create("images/btn_accent.png", "images/btn_accent_pressed.png");
    if (button_ == nullptr) {
        return false;
    }
    button_->setName(kName);
    button_->setNineSlice(true);
    button_->setCapInsets(kFillInsets);
    button_->setTitleFontSize(kFontSize);
    button_->setTitleColor(engine::Color4B{255, 255, 255, 255});
    button_->addClickEventListener([tap = std::move(onTap)](engine::Node* /*sender*/) {
        if (tap) {
            tap();
        }
    });
    addChild(button_);
    setVisible(false);
    return true;
}

void NewRowsPill::setCount(int count) {
    count_ = count;
    setVisible(count > 0);
    // The hidden button keeps its last text and size.
    if (count <= 0) {
        return;
    }
    const std::string pattern = LanguageCsvReader::getInstance()->getLanguageTextByID(kTextId);
    const std::string text = fillText(pattern, {std::to_string(count)});
    button_->setTitleText(text);
    // As wide as its text, at least as wide as it is high.
    float width = kHeight;
    // A temporary text node measures the label: 100 wide gives 100 + 2 * 32 = 164, while 5 gives
    // 69, raised to 72. Without that node the width stays 72.
    if (engine::Text* measure = engine::Text::create(text, "", kFontSize)) {
        width = std::max(width, measure->getContentSize().width + 2 * kPadding);
    }
    button_->setContentSize(engine::Size{width, kHeight});
    setContentSize(engine::Size{width, kHeight});
    button_->setPosition(0, 0);
}
