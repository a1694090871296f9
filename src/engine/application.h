#pragma once

#include <memory>

namespace engine {

// The app as its host sees it. The host (the phone's activity, the desktop
// window, a test) calls the three handlers on the main thread; it reaches
// the app only through the one slot below, filled by the app's entry
// function when the native library is loaded.
class Application {
  public:
    Application() = default;
    virtual ~Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Sets up the director and runs the first scene; false: nothing to run.
    virtual bool onLaunch() = 0;
    virtual void onEnterBackground() = 0;
    virtual void onEnterForeground() = 0;

    // The process's application; null until the entry function ran.
    static Application* getInstance();
    // Puts `application` in the slot; the one that was there is deleted.
    static void setInstance(std::unique_ptr<Application> application);
};

}  // namespace engine
