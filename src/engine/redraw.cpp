#include "engine/redraw.h"

namespace engine {

namespace {

// Set at start: the first tick draws the first frame.
bool dirty = true;

}  // namespace

void markSceneDirty() {
    dirty = true;
}

bool isSceneDirty() {
    return dirty;
}

bool takeSceneDirty() {
    const bool was = dirty;
    dirty = false;
    return was;
}

}  // namespace engine
