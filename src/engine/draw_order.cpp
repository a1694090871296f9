/*
 * Flattens a node tree by recursion into one shared list, which stays empty for a null root.
 */
#include "engine/draw_order.h"

#include "engine/node.h"

namespace engine {

namespace {

void visit(Node* node, std::vector<Node*>& out) {
    if (!node->isVisible()) {
        return;
    }
    const std::vector<Node*>& children = node->getTreeChildren();
    std::size_t i = 0;
    // Relies on the children being sorted by z-order: it stops at the first that is not negative,
    // and the second loop goes on from there.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        visit(children[i], out);
    }
    out.push_back(node);
    for (; i < children.size(); ++i) {
        visit(children[i], out);
    }
}

}  // namespace

std::vector<Node*> visibleNodesInDrawingOrder(Node* root) {
    std::vector<Node*> out;
    if (root) {
        visit(root, out);
    }
    return out;
}

}  // namespace engine
