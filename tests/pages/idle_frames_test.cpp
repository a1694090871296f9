// The whole app on the log page draws nothing while nothing happens, with a
// scanner connected or not, and draws again for what changes the picture.

#include <gtest/gtest.h>

#include "app/main_scene.h"
#include "engine/director.h"
#include "engine/render/draw_walk.h"
#include "engine/render/recording_backend.h"
#include "engine/scene.h"
#include "engine/widgets/button.h"
#include "pages/log/log_layer.h"
#include "pages/support/page_fixture.h"
#include "views/my_scroll_view.h"

namespace {

class IdleFrames : public page_test::PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        engine::Director::getInstance()->setRenderer([this](engine::Scene* scene) {
            backend_.beginFrame();
            engine::drawTree(scene, backend_);
        });
        mainScene()->btnClick(mainScene()->getTabBar()->childNamed<engine::Button>("Btn_LOG"));
    }
    void TearDown() override {
        engine::Director::getInstance()->setRenderer({});
        PageTest::TearDown();
    }
    // Frames drawn over `seconds` of virtual time.
    std::size_t framesOver(float seconds) {
        const std::size_t before = backend_.frameCount();
        run(seconds);
        return backend_.frameCount() - before;
    }

    engine::RecordingBackend backend_;
};

TEST_F(IdleFrames, TheLogPageDrawsNothingWhileIdleAndOneFrameForALiveTag) {
    run(3.0f);  // what start-up and the tab switch set moving comes to rest
    EXPECT_EQ(framesOver(10.0f), 0u) << "idle, the scanner connected and silent";

    const std::size_t before = backend_.frameCount();
    readLive(record(1, 2, 4242));
    EXPECT_GE(backend_.frameCount() - before, 1u) << "the new row is drawn";
    run(5.0f);  // what the tag shows for a while (a notice) goes
    EXPECT_EQ(framesOver(10.0f), 0u) << "and then nothing";
}

}  // namespace
