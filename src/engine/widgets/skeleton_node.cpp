/*
 * Keeps a list of named animations with their loop flags and, while one is playing, draws a
 * spinner of fading spokes in place of the skeleton. The spinner stores no angle: each draw
 * derives it from the director's total time, so it needs redrawing as the clock moves on, not an
 * update step.
 */
#include "engine/widgets/skeleton_node.h"

#include <algorithm>
#include <cmath>

#include "engine/director.h"
#include "engine/render/draw_walk.h"
#include "engine/render/render_backend.h"

namespace engine {

// A known name gets the new flag instead of a second entry. An animation already playing is
// unaffected, since play copied the flag into looping_.
void AnimationPlayer::addAnimation(const std::string& name, bool loop) {
    auto it = std::find_if(animations_.begin(), animations_.end(),
                           [&name](const Animation& animation) { return animation.name == name; });
    if (it != animations_.end()) {
        it->loop = loop;
    } else {
        animations_.push_back(Animation{name, loop});
    }
}

bool AnimationPlayer::hasAnimation(const std::string& name) const {
    return std::any_of(animations_.begin(), animations_.end(),
                       [&name](const Animation& animation) { return animation.name == name; });
}

bool AnimationPlayer::play(const std::string& name, int /*blendTime*/, int loop) {
    auto it = std::find_if(animations_.begin(), animations_.end(),
                           [&name](const Animation& animation) { return animation.name == name; });
    if (it == animations_.end()) {
        return false;
    }
    current_ = name;
    playing_ = true;
    markSceneDirty();
    looping_ = loop < 0 ? it->loop : loop != 0;
    return true;
}

SkeletonNode* SkeletonNode::create() {
    return createAutoreleased<SkeletonNode>();
}

}  // namespace engine

namespace engine {

void SkeletonNode::draw(const DrawContext& context) const {
    if (!player_.isPlaying() || getChildrenCount() > 0) {
        return;
    }
    const Size& size = getContentSize();
    const bool sized = size.width > 0 && size.height > 0;
    const float across = sized ? std::min(size.width, size.height) : kSpinnerSize;
    const Vec2 centre = sized ? Vec2{size.width / 2, size.height / 2} : Vec2{0, 0};
    // A step a twelfth of a turn each twelfth of a second, like a phone's spinner.
    const double steps = std::floor(Director::getInstance()->getTotalTime() * kSpinnerSpokes);
    // At 1.3 seconds there are 15 whole steps, 3 after the remainder by 12, so the turn is 90
    // degrees. The remainder is taken in double, before narrowing, so a long-running clock does
    // not blur the steps.
    const float turn =
        static_cast<float>(std::fmod(steps, kSpinnerSpokes)) * 360.0f / kSpinnerSpokes;
    // For 96 across, a spoke is 7.68 wide and reaches from 19.2 to 40.32 out from the centre,
    // inside the half-width of 48.
    const Rect spoke{{-across * 0.04f, across * 0.2f}, {across * 0.08f, across * 0.22f}};
    const Color4B& color = getColor();
    for (int i = 0; i < kSpinnerSpokes; ++i) {
        const float angle = turn + static_cast<float>(i) * 360.0f / kSpinnerSpokes;
        // Read from the right: the spoke turns about the origin, then moves to the centre, then
        // follows the node.
        const Affine place =
            context.transform * Affine::translation(centre.x, centre.y) * Affine::rotation(angle);
        // The leading spoke is solid, the ones behind it fade.
        const float fade = 0.25f + 0.75f * static_cast<float>(i + 1) / kSpinnerSpokes;
        // The fade runs from 0.3125 for the first spoke to 1 for the last.
        context.backend.fillRect(spoke, place, color, context.opacity * fade);
    }
}

}  // namespace engine
