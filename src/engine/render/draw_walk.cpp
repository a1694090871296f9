/*
 * Walks the tree depth first, carrying the transform, opacity and clip down by argument, so
 * siblings do not affect each other. Only the backend's clip stack is shared, and its pushes and
 * pops must pair up.
 */
#include "engine/render/draw_walk.h"

#include <vector>

#include "engine/node.h"
#include "engine/redraw.h"
#include "engine/render/render_backend.h"

namespace engine {

namespace {

class Walk {
  public:
    explicit Walk(RenderBackend& backend) : backend_(backend) {}

    void visit(const Node& node, const Affine& parent, float parentOpacity, const Rect* clip) {
        if (!node.isVisible()) {
            return;
        }
        // Opacity 128 under a parent at 0.5 gives about 0.25.
        const float opacity = parentOpacity * static_cast<float>(node.getOpacity()) / 255.0f;
        if (opacity <= 0) {
            return;
        }
        const DrawContext context{backend_, parent * node.getNodeToParentTransform(), opacity};
        const Size& size = node.getContentSize();
        const Rect bounds = context.transform.boundsOf(Rect{{0, 0}, size});

        Rect ownClip;
        const bool clips = node.clipsChildren();
        if (clips) {
            ownClip = clip ? intersection(bounds, *clip) : bounds;
            // Returns before the push, so no pop is owed.
            if (ownClip.size.width <= 0 || ownClip.size.height <= 0) {
                return;  // nothing of it can show
            }
            backend_.pushClip(ownClip);
            // Changes only this call's pointer; the caller's clip still holds for the siblings.
            clip = &ownClip;
        }

        const std::vector<Node*>& children = node.getTreeChildren();
        std::size_t i = 0;
        for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
            visit(*children[i], context.transform, opacity, clip);
        }
        // A node without a size has no bounds to test, so it is drawn regardless.
        const bool sized = size.width > 0 && size.height > 0;
        if (!clip || !sized || intersects(bounds, *clip)) {
            node.draw(context);
            if (node.redrawsEveryFrame()) {
                // Reached only when the node is drawn, so a spinner outside the clip asks for no
                // frames.
                markSceneDirty();
            }
        }
        for (; i < children.size(); ++i) {
            visit(*children[i], context.transform, opacity, clip);
        }

        // Popped after the last child, since the clip covers the whole subtree.
        if (clips) {
            backend_.popClip();
        }
    }

  private:
    RenderBackend& backend_;
};

}  // namespace

void drawTree(const Node* root, RenderBackend& backend) {
    if (root) {
        Walk(backend).visit(*root, Affine{}, 1.0f, nullptr);
    }
}

}  // namespace engine
