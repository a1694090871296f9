#pragma once

#include <vector>

namespace engine {

class Node;

// The visible nodes under `root` (itself included) in the order they are
// drawn: for each node, its children with negative z-order first, then the
// node, then its other children; among siblings, later ones over earlier
// ones. An invisible node hides its whole subtree.
std::vector<Node*> visibleNodesInDrawingOrder(Node* root);

}  // namespace engine
