#include <gtest/gtest.h>

#include "engine/director.h"
#include "engine/view.h"
#include "support/app_fixture.h"

namespace {

// Headless there is no window: launch names a plain view, which sizes
// nothing, and states what it asks of the surface.
TEST(LaunchSurface, TheAppAsksForItsSurfaceAndNamesAViewWithoutResizingTheFrame) {
    engine::Director* director = engine::Director::getInstance();
    ASSERT_TRUE(shell_test::AppEnvironment::startState().launched);
    EXPECT_EQ(director->getSurfaceAttributes(), (engine::SurfaceAttributes{8, 8, 8, 8, 24, 8, 0}));
    ASSERT_NE(director->getView(), nullptr);
    EXPECT_EQ(director->getView()->getName(), "Vantrel");
    EXPECT_EQ(director->getView()->getRect().size, (engine::Size{960, 640}));
    EXPECT_EQ(director->getView()->getZoom(), 1.0f);
    EXPECT_FALSE(director->getView()->isWindow());
    EXPECT_EQ(director->getFrameSize(), (engine::Size{720, 1280}));
    EXPECT_EQ(director->getWinSize(), (engine::Size{720, 1280}));
}

}  // namespace
