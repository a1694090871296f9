#pragma once

// Process-wide flags shared by the layers.
class PublicRef {
  public:
    // True while the app is in the background; false at start. Written by the
    // application object only.
    static bool& backGround();
    // Every flag back to its value at start.
    static void reset();
};
