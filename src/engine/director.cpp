#include "engine/director.h"

#include <algorithm>

#include "engine/action.h"
#include "engine/layout/layout_loader.h"
#include "engine/redraw.h"
#include "engine/scene.h"

namespace engine {

Director* Director::getInstance() {
    // Never destroyed: a node's destructor stops its timers and actions
    // here, and nodes may be released up to the process's end. (Other
    // singletons differ: the settings store can be closed and reopened, and
    // the app's singletons put back their state with reset().)
    static Director* instance = new Director();
    return instance;
}

Director::Director() : layoutPass_([](Scene* scene) { LayoutLoader::refreshLayout(scene); }) {}

namespace {

bool isPositive(const Size& size) {
    return size.width > 0 && size.height > 0;
}

}  // namespace

void Director::setFrameSize(const Size& pixels) {
    if (isPositive(pixels)) {
        assignAndMark(frameSize_, pixels);
    }
    if (runningScene_) {
        runningScene_->setContentSize(getWinSize());
    }
}

void Director::setDesignResolutionSize(const Size& design) {
    assignAndMark(designSize_, isPositive(design) ? design : Size{});
    if (runningScene_) {
        runningScene_->setContentSize(getWinSize());
    }
}

Size Director::getWinSize() const {
    if (isPositive(designSize_)) {
        return designSize_;
    }
    return Size{kDesignWidth, kDesignWidth * frameSize_.height / frameSize_.width};
}

float Director::getContentScale() const {
    const Size design = getWinSize();
    return std::min(frameSize_.width / design.width, frameSize_.height / design.height);
}

void Director::runWithScene(Scene* scene) {
    if (scene == runningScene_) {
        return;
    }
    Scene* old = runningScene_;
    if (scene) {
        scene->retain();
        scene->setContentSize(getWinSize());
    }
    runningScene_ = scene;
    if (old) {
        if (old->isRunning())
            old->onExit();
        old->cleanup();
        old->release();
    }
    if (scene) {
        scene->onEnter();
    }
    markSceneDirty();
}

void Director::tick(float dt) {
    if (dt < 0) {
        dt = 0;
    }
    ActionManager::getInstance().update(dt);
    scheduler_.update(dt);
    if (layoutPass_ && runningScene_) {
        layoutPass_(runningScene_);
    }
    // Drawn only when something changed the picture: an idle app costs
    // what its timers cost.
    const bool changed = takeSceneDirty();
    if (renderer_ && runningScene_ && changed) {
        renderer_(runningScene_);
        ++drawnFrameCount_;
    }
    totalTime_ += dt;
    ++frameCount_;
    AutoreleasePool::getInstance().drain();
}

double Director::getIdleWait(double longest) const {
    double wait = std::clamp(scheduler_.secondsToNextDue(), 0.0, std::max(0.0, longest));
    // What moves on screen moves at the frame rate; what is due sooner (a
    // reply from the link) is not kept waiting for a frame.
    if (isSceneDirty() || ActionManager::getInstance().hasRunningActions() ||
        scheduler_.hasEveryTickTimers()) {
        wait = std::min(wait, animationInterval_);
    }
    return wait;
}

void Director::advance(float seconds, float step) {
    if (step <= 0) {
        step = 1.0f / 30.0f;
    }
    double left = seconds;
    while (left > 1e-6) {
        const float dt = left < step ? static_cast<float>(left) : step;
        tick(dt);
        left -= dt;
    }
}

}  // namespace engine
