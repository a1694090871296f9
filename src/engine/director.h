#pragma once

#include <functional>

#include "engine/redraw.h"
#include "engine/ref.h"
#include "engine/scheduler.h"
#include "engine/types.h"
#include "engine/view.h"

namespace engine {

class Scene;

// Owns the running scene and the scheduler, and advances the world one frame
// at a time with `tick`, which also steps the actions (ActionManager, a
// singleton of its own) and runs the layout pass. Touches reach the scene
// through the TouchDispatcher singleton, which the host feeds directly.
// The design area is scaled to show all of it (one factor for both axes);
// until a launch handler sets it, it is 720 units wide with the frame's
// aspect ratio.
class Director {
  public:
    static constexpr float kDesignWidth = 720.0f;

    static Director* getInstance();

    // The host's frame (window or screen) size in pixels.
    void setFrameSize(const Size& pixels);
    const Size& getFrameSize() const { return frameSize_; }
    // The design resolution, shown whole in the frame. A size that is not
    // positive in both axes returns to the default: width 720, height
    // 720 * frame height / frame width, following the frame.
    void setDesignResolutionSize(const Size& design);
    // The window size in design units: the design resolution.
    Size getWinSize() const;
    Size getVisibleSize() const { return getWinSize(); }
    // Design units to pixels under show-all: the smaller of the two axes'
    // factors, so nothing of the design area is cut off.
    float getContentScale() const;

    // The surface the app asks for and the view it shows in (see View).
    void setSurfaceAttributes(const SurfaceAttributes& attributes) { surface_ = attributes; }
    const SurfaceAttributes& getSurfaceAttributes() const { return surface_; }
    // Held by the director; null until a host or the app sets one.
    void setView(View* view) { view_ = RefPtr<View>(view); }
    View* getView() const { return view_.get(); }

    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    // The frame loop: a host calls `tick` only while it is animating.
    void startAnimation() { animating_ = true; }
    void stopAnimation() { animating_ = false; }
    bool isAnimating() const { return animating_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }

    // Makes `scene` the running scene at once (exit of the old, enter of the new).
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene) { runWithScene(scene); }
    Scene* getRunningScene() const { return runningScene_; }

    Scheduler* getScheduler() { return &scheduler_; }

    // One frame: actions, timers and per-frame updates, the layout pass,
    // render (when a renderer is set and the scene changed), then drain the
    // autorelease pool.
    void tick(float dt);
    // How long a host that sleeps between ticks may wait for input before it
    // must tick again, counted from the end of the last tick: the time until
    // the next timer or due update; at most the frame interval while the
    // scene waits to be drawn, an action runs or a timer runs every tick;
    // at most `longest`.
    double getIdleWait(double longest) const;
    // Runs `tick(step)` until `seconds` of virtual time have passed.
    void advance(float seconds, float step = 1.0f / 30.0f);
    double getTotalTime() const { return totalTime_; }
    unsigned long long getFrameCount() const { return frameCount_; }
    // Ticks that drew: those that found the scene changed (engine/redraw.h).
    unsigned long long getDrawnFrameCount() const { return drawnFrameCount_; }

    // The host's drawing (typically `drawTree` into its backend, then
    // presenting the frame), run by a tick when the scene has changed since
    // the last one drawn. Empty: nothing is drawn.
    void setRenderer(std::function<void(Scene*)> renderer) {
        renderer_ = std::move(renderer);
        markSceneDirty();
    }
    // Runs after the timers of each tick. By default it is the layout
    // loader's `refreshLayout`; an empty function switches the pass off.
    void setLayoutPass(std::function<void(Scene*)> pass) { layoutPass_ = std::move(pass); }

  private:
    Director();
    Size frameSize_{720, 1280};
    Size designSize_;  // not positive: follow the frame
    double animationInterval_ = 1.0 / 60.0;
    bool animating_ = true;
    bool displayStats_ = false;
    Scene* runningScene_ = nullptr;
    SurfaceAttributes surface_;
    RefPtr<View> view_;
    Scheduler scheduler_;
    double totalTime_ = 0;
    unsigned long long frameCount_ = 0;
    unsigned long long drawnFrameCount_ = 0;
    std::function<void(Scene*)> renderer_;
    std::function<void(Scene*)> layoutPass_;
};

}  // namespace engine
