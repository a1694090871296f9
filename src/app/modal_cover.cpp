/*
 * Decides by class whether a node is a dialog, and looks only at the direct children of the scene
 * and of the top page. The main scene asks this each frame to show or hide the cover made here,
 * and again before it accepts a tab click.
 */
#include "app/modal_cover.h"

#include <vector>

#include "engine/node.h"
#include "engine/widgets/image_view.h"
#include "views/delete_warnning.h"
#include "views/loading.h"
#include "views/warnning_view.h"

namespace modal_cover {

namespace {

// Above the tab buttons and their labels.
constexpr int kCoverZOrder = 100;

bool isDialog(const engine::Node* node) {
    return dynamic_cast<const WarnningView*>(node) != nullptr ||
           dynamic_cast<const DeleteWarnning*>(node) != nullptr ||
           dynamic_cast<const Loading*>(node) != nullptr;
}

bool isModal(const engine::Node* node) {
    // A hidden dialog does not block the tabs, though removeModals still takes it away.
    return node->isVisible() && isDialog(node);
}

bool hasModalChild(const engine::Node* parent) {
    // A null parent counts as having no dialog, so the check works before a first page is shown.
    if (parent == nullptr) {
        return false;
    }
    for (const engine::Node* child : parent->getChildren()) {
        if (isModal(child)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool isModalShown(const engine::Node* scene, const engine::Node* topPage) {
    return hasModalChild(scene) || hasModalChild(topPage);
}

void removeModals(engine::Node* parent) {
    if (parent == nullptr) {
        return;
    }
    // Collected first, because removing a child changes the list being walked.
    std::vector<engine::Node*> dialogs;
    for (engine::Node* child : parent->getChildren()) {
        if (isDialog(child)) {
            dialogs.push_back(child);
        }
    }
    for (engine::Node* dialog : dialogs) {
        dialog->removeFromParent();
    }
}

engine::ImageView* addCover(engine::Node* tabBar) {
    if (tabBar == nullptr) {
        return nullptr;
    }
    auto* cover = engine::ImageView::create("images/dim.png", true);
    if (cover == nullptr) {
        return nullptr;
    }
    cover->setName(kCoverName);
    const engine::Size size = tabBar->getContentSize();
    // Anchor and position both at the origin make the cover span the bar exactly.
    cover->setAnchorPoint(engine::Vec2{0, 0});
    cover->setContentSize(size);
    cover->setPosition(0, 0);
    cover->setTouchEnabled(true);
    cover->setSwallowTouches(true);
    // Starts hidden; MainScene::update switches it on while a dialog is up.
    cover->setVisible(false);
    tabBar->addChild(cover, kCoverZOrder);
    return cover;
}

}  // namespace modal_cover
