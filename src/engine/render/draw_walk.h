#pragma once

#include "engine/render/affine.h"

namespace engine {

class Node;
class RenderBackend;

// What a node draws itself with: the backend, the map from its own space to
// world design units, and its opacity combined with its ancestors' (0..1).
struct DrawContext {
    RenderBackend& backend;
    Affine transform;
    float opacity = 1;
};

// Draws `root` and every visible node below it in drawing order: for each
// node its children of negative z-order, then itself, then its other
// children (siblings in their kept order, stable for equal z). An invisible
// node or one of zero opacity hides its subtree; a node that clips its
// children (a scroll view) clips them, and itself, to its rectangle. Nodes
// wholly outside the clip are not asked to draw.
void drawTree(const Node* root, RenderBackend& backend);

}  // namespace engine
