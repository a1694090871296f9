#pragma once

#include "engine/application.h"

// The application object: the host calls its three handlers on the main
// thread.
class AppDelegate : public engine::Application {
  public:
    static constexpr float kDesignWidth = 720.0f;
    static constexpr double kFrameInterval = 1.0 / 30.0;

    // Design area 720 wide with the screen's aspect ratio, 30 frames a
    // second, and the main scene as the first scene. False when the main
    // scene's layout cannot be loaded: there is nothing to run.
    bool onLaunch() override;
    // Stops the frame loop, raises the background flag and checkpoints the
    // settings store.
    void onEnterBackground() override;
    // Restarts the frame loop, lowers the flag, tells the pages of a link
    // lost meanwhile, opens a new scan window and has the link manager
    // deliver the frames held meanwhile.
    void onEnterForeground() override;
};

// The app's entry, called when the native library is loaded: puts a new
// application object in the process's slot.
void vantrelAppEntry();
