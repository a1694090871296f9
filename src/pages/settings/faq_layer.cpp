/*
 * Restacks a scrolling list so that its texts take the height they need in the current language.
 * initCsbNode records the gaps once, from the positions the layout gave; each onEnter relabels,
 * measures and stacks the entries again with those gaps. Because the gaps are kept apart from the
 * positions, repeated visits do not add up changes.
 */
#include "pages/settings/faq_layer.h"

#include <algorithm>

#include "engine/layout/layout_rule.h"
#include "engine/render/text_layout.h"
#include "engine/ui_data.h"
#include "engine/widgets/scroll_view.h"
#include "engine/widgets/text.h"

namespace {

engine::LayoutRule* topPinOf(engine::Node* node) {
    engine::NodeUiData* data = engine::NodeUiData::find(node);
    // Points into the node's own data, so writing through the result changes the stored rule.
    return data != nullptr && data->layoutRule && data->layoutRule->top ? &*data->layoutRule
                                                                        : nullptr;
}

}  // namespace

void FAQLayer::initCsbNode() {
    RFLayer::initCsbNode();
    auto* list = childNamed<engine::ScrollView>("ScrollView_1");
    if (list == nullptr) {
        return;
    }
    float bottom = 0;
    for (engine::Node* entry : list->getChildren()) {
        const engine::LayoutRule* pin = topPinOf(entry);
        // An entry without a top pin counts as directly below the one before, with gap 0.
        const float top = pin != nullptr ? *pin->top : bottom;
        // With tops 20 and 90 and a first height of 40, the gaps are 20 and 30; overlapping
        // entries get 0.
        gaps.push_back(std::max(0.0f, top - bottom));
        bottom = top + entry->getContentSize().height;
    }
}

void FAQLayer::onEnter() {
    // Relabels first: the heights are those of the shown language.
    RFLayer::onEnter();
    fitTextsToTheirLines();
}

void FAQLayer::fitTextsToTheirLines() {
    auto* list = childNamed<engine::ScrollView>("ScrollView_1");
    // Gaps belong to entries by index, so a changed number of entries leaves the list as it is.
    if (list == nullptr || gaps.size() != list->getChildren().size()) {
        return;
    }
    const std::vector<engine::Node*> entries = list->getChildren();
    std::vector<float> tops;
    float bottom = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        engine::Node* entry = entries[i];
        if (auto* text = dynamic_cast<engine::Text*>(entry)) {
            const float height =
                engine::measureText(text->getString(), text->getTextStyle(), engine::textMeasurer())
                    .height;
            text->setContentSize(engine::Size{text->getContentSize().width, height});
        }
        tops.push_back(bottom + gaps[i]);
        bottom = tops.back() + entry->getContentSize().height;
    }
    const float viewHeight = list->getContentSize().height;
    const float innerHeight = std::max(bottom + kBottomMargin, viewHeight);
    list->setInnerContainerSize(engine::Size{list->getInnerContainerSize().width, innerHeight});
    // The pins place the entries, now and whenever the layout runs again.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (engine::LayoutRule* pin = topPinOf(entries[i])) {
            pin->top = tops[i];
            engine::applyLayoutRule(entries[i], *pin);
        }
    }
    // Opens the list at its top: a view of 800 and an inner height of 1200 give -400, and equal
    // heights give 0.
    list->setInnerContainerPosition(engine::Vec2{0, viewHeight - innerHeight});
}
