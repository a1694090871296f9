#pragma once

namespace engine {

// Whether the picture on screen may differ from what the scene would draw
// now. Everything that changes what is drawn marks it; the director draws a
// frame only while it is set, so an idle app draws nothing. One flag for the
// process: a change to a node outside the running scene costs at most one
// frame too many, never one too few.
void markSceneDirty();
bool isSceneDirty();
// Reads and clears the mark: what a tick that draws does first, so that a
// change made while drawing (a spinner that keeps turning) asks for the next
// frame.
bool takeSceneDirty();

// Assigns `value` to `field` and marks the scene when that changed it.
template <class T, class U>
bool assignAndMark(T& field, const U& value) {
    if (field == value) {
        return false;
    }
    field = value;
    markSceneDirty();
    return true;
}

}  // namespace engine
