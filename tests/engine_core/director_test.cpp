/*
 * Checks how the director turns a frame size and a requested design size into a window size and
 * content scale, and that a running scene is resized along with them. The director is one shared
 * instance, so the fixture notes the frame size before a test and afterwards puts it back together
 * with the default design.
 */
#include <gtest/gtest.h>

#include "engine/director.h"
#include "engine/scene.h"

namespace {

using engine::Director;
using engine::Size;

class DirectorDesignTest : public ::testing::Test {
  protected:
    void TearDown() override {
        director_->setDesignResolutionSize(Size{});
        director_->setFrameSize(saved_);
    }
    Director* director_ = Director::getInstance();
    // Declared after director_ because members are initialised in declaration order and this one
    // reads through that pointer.
    Size saved_ = director_->getFrameSize();
};

// The launch handler asks for 720 wide with the screen's aspect; other
// designs are shown whole, letterboxed by the smaller factor.
TEST_F(DirectorDesignTest, DesignResolutionIsShownWhole) {
    struct Case {
        Size frame;
        Size design;  // not positive: the default
        Size window;
        float scale;
    };
    // For 1080 x 2400 and 720 x 1280 the factors are 1.5 and 1.875, so 1.5 wins. A width of 0
    // makes the whole design the default, so 960 x 640 gives 720 x 480 and the 1280 is dropped.
    const Case cases[] = {
        {{1080, 2400}, {}, {720, 1600}, 1.5f},
        {{1080, 2400}, {720, 1600}, {720, 1600}, 1.5f},
        {{1080, 2400}, {720, 1280}, {720, 1280}, 1.5f},
        {{960, 640}, {720, 480}, {720, 480}, 4.0f / 3.0f},
        {{960, 640}, {720, 1280}, {720, 1280}, 0.5f},
        {{960, 640}, {0, 1280}, {720, 480}, 4.0f / 3.0f},
    };
    for (const Case& c : cases) {
        director_->setFrameSize(c.frame);
        director_->setDesignResolutionSize(c.design);
        EXPECT_EQ(director_->getWinSize(), c.window);
        EXPECT_FLOAT_EQ(director_->getContentScale(), c.scale);
    }
}

TEST_F(DirectorDesignTest, RunningSceneTakesTheNewWindowSize) {
    director_->setFrameSize(Size{720, 1280});
    engine::Scene* scene = engine::Scene::create();
    director_->runWithScene(scene);
    director_->setDesignResolutionSize(Size{720, 1600});
    EXPECT_EQ(scene->getContentSize(), (Size{720, 1600}));
    director_->setDesignResolutionSize(Size{});
    EXPECT_EQ(scene->getContentSize(), (Size{720, 1280}));
    director_->runWithScene(nullptr);
    director_->tick(0);
}

}  // namespace
