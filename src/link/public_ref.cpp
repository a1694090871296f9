/*
 * Keeps the background flag in a function-local static, handed out by reference.
 */
#include "link/public_ref.h"

bool& PublicRef::backGround() {
    static bool inBackground = false;
    return inBackground;
}

void PublicRef::reset() {
    backGround() = false;
}
