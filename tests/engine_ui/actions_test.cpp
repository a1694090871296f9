/*
 * Runs timed, repeating and zero-length actions on nodes in a scene and compares the results with
 * worked values. A test adds a node to the fixture's scene, gives it actions, moves time on with
 * `tick` or `run`, and then reads back the rotation, the position and the count of running
 * actions.
 */
#include <gtest/gtest.h>

#include "engine/actions.h"
#include "engine/node.h"
#include "support/scene_fixture.h"

namespace {

using engine::MoveTo;
using engine::Node;
using engine::RepeatForever;
using engine::RotateBy;
using engine::Vec2;

class ActionsTest : public engine_ui_test::SceneTest {
  protected:
    Node* addNode() {
        Node* node = Node::create();
        scene_->addChild(node);
        return node;
    }
};

// Whatever the frame length, a timed action ends exactly at its end state,
// and not before its time is up.
TEST_F(ActionsTest, TimedActionsEndExactlyAtTheirTarget) {
    // The lengths include uneven and oversized frames: at 0.07 the action needs 15 ticks (1.05 s),
    // and at 5.0 one tick overshoots by 4 s, yet the rotation must still end at 10 + 90 = 100.
    for (const float frame : {1.0f / 60, 1.0f / 30, 0.07f, 0.4f, 5.0f}) {
        SCOPED_TRACE(frame);
        Node* node = addNode();
        node->setRotation(10);
        node->setPosition(Vec2{5, 5});
        node->runAction(RotateBy::create(1.0f, 90));
        node->runAction(MoveTo::create(1.0f, Vec2{100, -40}));
        float elapsed = 0;
        while (node->getNumberOfRunningActions() > 0) {
            EXPECT_LT(elapsed, 1.0f);
            tick(frame);
            elapsed += frame;
        }
        // Adding up many short float frames can land a hair below 1, hence the margin.
        EXPECT_GE(elapsed + 1e-4f, 1.0f);
        EXPECT_FLOAT_EQ(node->getRotation(), 100);
        EXPECT_EQ(node->getPosition(), (Vec2{100, -40}));
        node->removeFromParent();
    }
}

TEST_F(ActionsTest, RotationIsProportionalToTimeOnTheWay) {
    Node* node = addNode();
    node->runAction(RotateBy::create(2.0f, 360));
    tick(0.5f);
    EXPECT_FLOAT_EQ(node->getRotation(), 90);
    tick(0.5f);
    EXPECT_FLOAT_EQ(node->getRotation(), 180);
}

TEST_F(ActionsTest, RepeatForeverKeepsTurningAcrossRuns) {
    Node* node = addNode();
    node->runAction(RepeatForever::create(RotateBy::create(1.0f, 360)));
    run(2.5f);
    // Rotation adds up past a full turn and is not wrapped: 2.5 runs of 360 make 900.
    EXPECT_NEAR(node->getRotation(), 900, 0.5);
    // A frame longer than several runs carries the time over.
    tick(3.25f);
    EXPECT_NEAR(node->getRotation(), 900 + 1170, 0.5);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, RepeatForeverOfNothingIsNothing) {
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    Node* node = addNode();
    node->runAction(RepeatForever::create(nullptr));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, InstantInnerActionRunsOncePerFrame) {
    Node* node = addNode();
    // A zero-length run uses up none of the frame's time, so time can't limit the repeats; one run
    // per tick does, and two ticks give 20.
    node->runAction(RepeatForever::create(RotateBy::create(0, 10)));
    tick(1);
    tick(1);
    EXPECT_FLOAT_EQ(node->getRotation(), 20);
}

// Stopping by hand and the clean-up of a detached subtree both end a
// repeating action for good.
TEST_F(ActionsTest, StopAllActionsAndCleanUpEndRepeatingActions) {
    Node* stopped = addNode();
    Node* parent = addNode();
    Node* child = Node::create();
    parent->addChild(child);
    for (Node* node : {stopped, child}) {
        node->runAction(RepeatForever::create(RotateBy::create(1.0f, 360)));
    }
    run(0.5f);
    // Holds the parent, and the child through it, so that both can still be read after leaving the
    // scene.
    engine::RefPtr<Node> keep(parent);
    stopped->stopAllActions();
    parent->removeFromParentAndCleanup(true);
    const float stoppedAt = stopped->getRotation();
    const float childAt = child->getRotation();
    // Proves the action had really run; otherwise the unchanged angle below would show nothing.
    EXPECT_GT(childAt, 0);
    run(1.0f);
    EXPECT_FLOAT_EQ(stopped->getRotation(), stoppedAt);
    EXPECT_FLOAT_EQ(child->getRotation(), childAt);
    EXPECT_EQ(stopped->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
}

}  // namespace
