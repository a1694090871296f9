#pragma once

#include "engine/node.h"
#include "engine/types.h"

// One node row of `MyScrollView`: a ready-made node that the list holds as a
// child, and the size the list gives it when stacking.
struct ScrollItem {
    engine::Node* node = nullptr;  // not owned; a child of the list
    engine::Size size;
};
