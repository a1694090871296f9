/*
 * Binds the header's back button so that the page's own handler runs before the scene control goes
 * back, and sets the title if the layout has one.
 */
#include "views/top_back.h"

#include "app/scene_control.h"
#include "engine/widgets/text.h"

engine::Node::ClickCallback TopBack::onLocateClickCallback(const std::string& callbackName) {
    if (callbackName != "onBtn") {
        // Gives no handler for other names.
        return {};
    }
    return [this](engine::Node* sender) {
        // Going back may destroy the page that holds this header.
        engine::RefPtr<engine::Node> keep(this);
        callBtnBack(sender);
        SceneControl::getInstance()->jumpBack();
    };
}

void TopBack::setTitle(const std::string& text) {
    if (auto* title = childNamed<engine::Text>("Title")) {
        title->setString(text);
    }
}
