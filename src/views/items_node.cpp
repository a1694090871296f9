/*
 * Forwards the layout button's click to whatever `btnBack` holds at that moment, and finds its
 * caption label by position instead of by name.
 */
#include "views/items_node.h"

#include "engine/widgets/text.h"

namespace {
constexpr const char* kClickCallbackName = "onBtn";
}

engine::Node::ClickCallback ItemsNode::onLocateClickCallback(const std::string& callbackName) {
    if (callbackName != kClickCallbackName) {
        return {};
    }
    return [this](engine::Node* sender) { callBtnBack(sender); };
}

void ItemsNode::callBtnBack(engine::Node* sender) const {
    if (btnBack) {
        // A copy: the callback may replace itself.
        const BtnBack callback = btnBack;
        callback(sender);
    }
}

void ItemsNode::setLeftText(const std::string& text) {
    for (engine::Node* child : getChildren()) {
        if (child->isTextLabel() && child->getPositionX() < 0) {
            // The cast is unchecked, so the `isTextLabel()` test has to come first.
            static_cast<engine::Text*>(child)->setString(text);
            return;
        }
    }
}
