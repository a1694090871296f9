// How long a host may sleep between ticks: until the next timer or due
// update, at once while the scene waits to be drawn or an action runs.

#include <gtest/gtest.h>

#include <limits>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/node.h"
#include "engine/redraw.h"
#include "engine/scene.h"

namespace {

using engine::Director;

// The cap handed to getIdleWait in these tests. Getting exactly this value back means that nothing
// is due sooner.
constexpr double kLongest = 1.0;

class IdleWaitTest : public ::testing::Test {
  protected:
    // Setting a new scene leaves a picture to be drawn, which would shorten the wait to one frame.
    // Settling first lets a test start from the longest wait.
    void SetUp() override {
        scene_ = engine::Scene::create();
        director_->runWithScene(scene_);
        settle();
    }
    // Timers live in the shared director's scheduler with this fixture as their target, so without
    // the cancelling they would outlast the test and the locals that some callbacks refer to.
    void TearDown() override {
        director_->getScheduler()->unscheduleAllForTarget(this);
        director_->runWithScene(nullptr);
        director_->tick(0);
    }
    // Draws what is pending, so that only what a test does counts.
    void settle() { director_->tick(0); }

    Director* director_ = Director::getInstance();
    engine::Scene* scene_ = nullptr;
};

TEST_F(IdleWaitTest, NothingToDoSleepsTheLongestWait) {
    EXPECT_DOUBLE_EQ(director_->getIdleWait(kLongest), kLongest);
}

TEST_F(IdleWaitTest, ATimerWakesTheHostWhenItIsDue) {
    director_->getScheduler()->scheduleOnce([](float) {}, this, 0.4f, "t");
    EXPECT_NEAR(director_->getIdleWait(kLongest), 0.4, 1e-6);
    // Ticking uses up part of the delay: 0.4 less 0.1 leaves 0.3.
    director_->tick(0.1f);
    EXPECT_NEAR(director_->getIdleWait(kLongest), 0.3, 1e-6);
    // Further than the longest wait: the longest wait.
    director_->getScheduler()->schedule([](float) {}, this, 5.0f, 3, 5.0f, "far");
    EXPECT_NEAR(director_->getIdleWait(kLongest), 0.3, 1e-6);
    // With the nearer timer gone, the one due in 5 seconds is all that is left, and its wait is
    // cut to the cap of 1.
    director_->getScheduler()->unschedule("t", this);
    EXPECT_DOUBLE_EQ(director_->getIdleWait(kLongest), kLongest);
}

TEST_F(IdleWaitTest, ARepeatingTimerIsDueAtEachInterval) {
    int runs = 0;
    // The delay of 0.5 governs the first run and the interval of 0.25 the later ones, so the wait
    // reads 0.5 before the first run and 0.25 after it.
    director_->getScheduler()->schedule([&runs](float) { ++runs; }, this, 0.25f,
                                        engine::Scheduler::kRepeatForever, 0.5f, "r");
    EXPECT_NEAR(director_->getIdleWait(kLongest), 0.5, 1e-6);
    // Sleeping for just the reported wait has to be enough to make the timer fire. A wait that
    // came out slightly short would leave runs at 0.
    director_->tick(static_cast<float>(director_->getIdleWait(kLongest)));
    EXPECT_EQ(runs, 1);
    EXPECT_NEAR(director_->getIdleWait(kLongest), 0.25, 1e-6);
}

TEST_F(IdleWaitTest, AnUpdateThatKnowsItsNextWorkWakesTheHost) {
    double next = 0.07;
    director_->getScheduler()->scheduleUpdate(this, [](float) {});
    EXPECT_DOUBLE_EQ(director_->getIdleWait(kLongest), kLongest)
        << "an update without a due time runs on whatever ticks happen";
    // The due time is asked for again at each getIdleWait, so changing the captured variable
    // changes the wait without registering anything anew. Infinity stands for no work in sight and
    // falls back to the cap.
    director_->getScheduler()->setUpdateDueIn(this, [&next] { return next; });
    EXPECT_NEAR(director_->getIdleWait(kLongest), 0.07, 1e-9);
    next = std::numeric_limits<double>::infinity();
    EXPECT_DOUBLE_EQ(director_->getIdleWait(kLongest), kLongest);
    // The due callback refers to the local next, so it is taken out before that variable goes
    // away.
    director_->getScheduler()->unscheduleUpdate(this);
}

TEST_F(IdleWaitTest, WhatMovesOnScreenKeepsToTheFrameInterval) {
    const double frame = director_->getAnimationInterval();
    engine::Node* node = engine::Node::create();
    scene_->addChild(node);
    EXPECT_DOUBLE_EQ(director_->getIdleWait(kLongest), frame) << "a changed picture";
    settle();
    EXPECT_DOUBLE_EQ(director_->getIdleWait(kLongest), kLongest);

    node->runAction(engine::MoveTo::create(0.2f, engine::Vec2{10, 10}));
    settle();
    EXPECT_DOUBLE_EQ(director_->getIdleWait(kLongest), frame) << "a running action";
    // The move lasts 0.2 seconds, so 0.3 carries it past its end. The wait is then the longest
    // again, which also shows that the last changed picture has been drawn.
    director_->advance(0.3f);
    EXPECT_DOUBLE_EQ(director_->getIdleWait(kLongest), kLongest);

    // An interval of 0 means a run at each tick. It asks for the frame interval and not for a wait
    // of 0, which would keep the host spinning.
    director_->getScheduler()->schedule([](float) {}, this, 0, engine::Scheduler::kRepeatForever, 0,
                                        "every tick");
    EXPECT_DOUBLE_EQ(director_->getIdleWait(kLongest), frame) << "a timer of every tick";
    // Something due sooner than the next frame is not kept waiting for it.
    director_->getScheduler()->scheduleOnce([](float) {}, this, 0.01f, "soon");
    EXPECT_NEAR(director_->getIdleWait(kLongest), 0.01, 1e-6);
}

}  // namespace
