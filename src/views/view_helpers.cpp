/*
 * Sets texts on named children, blocks touches behind a node and centres a node in the window. The
 * two text setters look the child up on each call and change nothing when the parent is null or
 * the lookup finds none.
 */
#include "views/view_helpers.h"

#include "engine/director.h"
#include "engine/node.h"
#include "engine/touch.h"
#include "engine/widgets/button.h"
#include "engine/widgets/text.h"

namespace view_helpers {

void setLabelText(engine::Node* parent, std::string_view name, const std::string& text) {
    if (parent == nullptr) {
        return;
    }
    if (auto* label = parent->childNamed<engine::Text>(name)) {
        label->setString(text);
    }
}

void setButtonTitle(engine::Node* parent, std::string_view name, const std::string& text) {
    if (parent == nullptr) {
        return;
    }
    if (auto* button = parent->childNamed<engine::Button>(name)) {
        button->setTitleText(text);
    }
}

void swallowAllTouches(engine::Node* node) {
    auto* listener = engine::TouchListener::create();
    listener->setSwallowTouches(true);
    // Returning true claims the touch, and the swallow flag then keeps the claimed touch from
    // listeners behind.
    listener->onTouchBegan = [](engine::Touch* /*touch*/) { return true; };
    engine::TouchDispatcher::getInstance()->addListener(listener, node);
}

void placeAtWindowCentre(engine::Node* node) {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    // In a window of 720 by 1280 this gives (360, 640), counted from the parent's origin.
    node->setPosition(window.width / 2, window.height / 2);
}

}  // namespace view_helpers
