#pragma once

// Process-wide flags shared by the layers.
class PublicRef {
  public:
    // True while the app is in the background; false at start. Written by the
    // application object only.
    static bool& backGround();
};
