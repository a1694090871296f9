#include "views/loading.h"

#include <cmath>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/touch.h"
#include "engine/widgets/skeleton_node.h"
#include "views/view_helpers.h"

namespace {

// The same turn as every other spinner of the app (the connecting row's).
constexpr float kSecondsPerTurn = 1.0f;
constexpr float kFullTurn = 360.0f;

}  // namespace

void Loading::initCsbNode() {
    if (auto* armature = childNamed<engine::SkeletonNode>("ArmatureNode")) {
        // Blend time and looping as the animation data says.
        armature->getAnimationPlayer()->play("Animation1", -1, -1);
        // Its ring is the app's one spinner picture; it turns as the
        // connecting row's does.
        if (engine::Node* ring = armature->getChildByName("Spinner")) {
            ring->runAction(engine::RepeatForever::create(
                engine::RotateBy::create(kSecondsPerTurn, kFullTurn)));
        }
    }
    view_helpers::swallowAllTouches(this);
    setName(kName);
}

void Loading::onEnter() {
    engine::Node::onEnter();
    keepClearOfLastTap();
}

void Loading::keepClearOfLastTap() {
    const auto& tapped = engine::TouchDispatcher::getInstance()->getLastTouchEnd();
    if (!tapped || getParent() == nullptr) {
        return;
    }
    const engine::Vec2 at = getParent()->convertToWorldSpace(getPosition());
    const float reach = kChipHalfHeight + kClearance;
    // The chip is as wide as it is high.
    if (std::fabs(tapped->y - at.y) >= reach || std::fabs(tapped->x - at.x) >= reach) {
        return;
    }
    // Under the tapped control if there is room above the tab bar, else over it.
    const float below = tapped->y - reach;
    const float above = tapped->y + reach;
    const float height = engine::Director::getInstance()->getWinSize().height;
    const float y =
        below - kChipHalfHeight >= kLowest || above + kChipHalfHeight > height ? below : above;
    setPosition(getParent()->convertToNodeSpace(engine::Vec2{at.x, y}));
}
