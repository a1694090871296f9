#pragma once

#include <optional>

#include "engine/types.h"

namespace engine {

class Node;

// Where a node sits in its parent, so that a page fits any window height.
// Margins are distances from the parent's edges to the node's own edges
// (its unscaled, unrotated content box placed by its anchor point).
struct LayoutRule {
    std::optional<float> left;
    std::optional<float> right;
    std::optional<float> top;
    std::optional<float> bottom;
    // Fill the parent between the left and right (top and bottom) margins; a
    // missing margin counts as 0.
    bool stretchWidth = false;
    bool stretchHeight = false;
    // Size as a percentage of the parent's size (a stretch wins over it).
    std::optional<float> percentWidth;
    std::optional<float> percentHeight;

    // The parent size the rule was last applied for.
    std::optional<Size> appliedForParentSize;
};

// Sizes and places `node` in its parent by `rule`; nothing without a parent.
void applyLayoutRule(Node* node, LayoutRule& rule);

}  // namespace engine
