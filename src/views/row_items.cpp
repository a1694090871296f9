/*
 * Lets touches on a row's "Btn" reach the list behind it, and limits which callbacks a switch row
 * binds.
 */
#include "views/row_items.h"

#include "engine/widgets/widget.h"

namespace {

void letTouchesThrough(engine::Node* row) {
    if (auto* button = row->childNamed<engine::Widget>("Btn")) {
        button->setSwallowTouches(false);
    }
}

}  // namespace

void TurnBtn::initCsbNode() {
    letTouchesThrough(this);
}

engine::Node::ClickCallback EnableBtn::onLocateClickCallback(const std::string& callbackName) {
    if (callbackName == "onBtn") {
        return ItemsNode::onLocateClickCallback(callbackName);
    }
    // A callable that does nothing, not an empty callback, so it can be invoked without a check.
    return [](engine::Node* /*sender*/) {};
}

void EnableBtn::initCsbNode() {
    letTouchesThrough(this);
}

void SelectBtn::initCsbNode() {
    letTouchesThrough(this);
}
