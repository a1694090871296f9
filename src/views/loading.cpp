#include "views/loading.h"

#include "engine/widgets/skeleton_node.h"
#include "views/view_helpers.h"

void Loading::initCsbNode() {
    if (auto* armature = childNamed<engine::SkeletonNode>("ArmatureNode")) {
        // Blend time and looping as the animation data says.
        armature->getAnimationPlayer()->play("Animation1", -1, -1);
    }
    view_helpers::swallowAllTouches(this);
    setName(kName);
}
