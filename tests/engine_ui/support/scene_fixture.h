#pragma once

#include <gtest/gtest.h>

#include "engine/director.h"
#include "engine/scene.h"

namespace engine_ui_test {

// A running scene of the default 720 x 1280 window for every test, torn down
// (and the autorelease pool drained) afterwards.
class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Director::getInstance()->setFrameSize(engine::Size{720, 1280});
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        tick(0);
    }
    void TearDown() override {
        engine::Director::getInstance()->runWithScene(nullptr);
        tick(0);
        engine::Director::getInstance()->setFrameSize(engine::Size{720, 1280});
    }
    static void tick(float dt) { engine::Director::getInstance()->tick(dt); }
    // Runs `seconds` of virtual time in frames of 1/30 s.
    static void run(float seconds) { engine::Director::getInstance()->advance(seconds); }

    engine::Scene* scene_ = nullptr;
};

}  // namespace engine_ui_test
