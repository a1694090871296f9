#include "engine/widgets/skeleton_node.h"

#include <algorithm>

namespace engine {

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
    looping_ = loop < 0 ? it->loop : loop != 0;
    return true;
}

SkeletonNode* SkeletonNode::create() {
    return createAutoreleased<SkeletonNode>();
}

}  // namespace engine
