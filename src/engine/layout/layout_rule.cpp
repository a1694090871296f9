/*
 * Computes a node's size and then its position from its parent's content size, calling a setter
 * only when the value changes. Size comes first because the anchor offset depends on it. The
 * parent size used is stored in the rule, which is how a later pass sees that the rule is stale.
 */
#include "engine/layout/layout_rule.h"

#include <algorithm>

#include "engine/node.h"

namespace engine {

void applyLayoutRule(Node* node, LayoutRule& rule) {
    Node* parent = node ? node->getParent() : nullptr;
    if (!parent) {
        return;
    }
    const Size outer = parent->getContentSize();
    Size size = node->getContentSize();
    if (rule.percentWidth) {
        size.width = outer.width * *rule.percentWidth / 100.0f;
    }
    if (rule.percentHeight) {
        size.height = outer.height * *rule.percentHeight / 100.0f;
    }
    if (rule.stretchWidth) {
        size.width = outer.width - rule.left.value_or(0) - rule.right.value_or(0);
    }
    if (rule.stretchHeight) {
        size.height = outer.height - rule.top.value_or(0) - rule.bottom.value_or(0);
    }
    size.width = std::max(0.0f, size.width);
    size.height = std::max(0.0f, size.height);
    if (!(size == node->getContentSize())) {
        node->setContentSize(size);
    }

    const Vec2 anchor = node->getAnchorPoint();
    Vec2 position = node->getPosition();
    // Left wins over right. With a parent 640 wide, left 20, right 30, a stretch and anchor 0.5,
    // the width is 590 and x is 20 + 295 = 315.
    if (rule.left || rule.stretchWidth) {
        position.x = rule.left.value_or(0) + anchor.x * size.width;
    } else if (rule.right) {
        position.x = outer.width - *rule.right - (1.0f - anchor.x) * size.width;
    }
    if (rule.bottom || rule.stretchHeight) {
        position.y = rule.bottom.value_or(0) + anchor.y * size.height;
    } else if (rule.top) {
        position.y = outer.height - *rule.top - (1.0f - anchor.y) * size.height;
    }
    if (!(position == node->getPosition())) {
        node->setPosition(position);
    }
    rule.appliedForParentSize = outer;
}

}  // namespace engine
