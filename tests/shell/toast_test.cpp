#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/main_scene.h"
#include "app/scene_control.h"
#include "engine/director.h"
#include "engine/touch.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/text.h"
#include "shell/support/app_fixture.h"
#include "views/rf_layer.h"
#include "views/toast.h"

namespace shell_test {
namespace {

class ToastTest : public AppTest {};

// A short notice over the main scene: above everything, just above the tab
// bar, one line, gone after its time on the engine's clock.
TEST_F(ToastTest, ShowsItsLineAboveTheTabBarForItsTime) {
    Toast* toast = Toast::show("3 records downloaded");
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(Toast::shownOver(mainScene()), toast);
    EXPECT_EQ(toast->getParent(), mainScene());
    EXPECT_GT(toast->getLocalZOrder(), MainScene::kTabBarZOrder);
    EXPECT_EQ(toast->getLabel()->getString(), "3 records downloaded");
    EXPECT_EQ(toast->getLabel()->getTextLayout().lines.size(), 1u);
    EXPECT_GE(toast->getPositionY(), 130.0f) << "clear of the tab bar";
    EXPECT_FLOAT_EQ(toast->getPositionX(), 360.0f);

    run(Toast::kShowTime - 0.1f);
    EXPECT_NE(Toast::shownOver(mainScene()), nullptr);
    run(0.2f);
    EXPECT_EQ(Toast::shownOver(mainScene()), nullptr);
}

// A new notice replaces the one shown, with a time of its own; an empty
// text shows nothing.
TEST_F(ToastTest, ANewNoticeReplacesTheShownOne) {
    Toast::show("first");
    run(2.0f);
    Toast* second = Toast::show("second");
    ASSERT_NE(second, nullptr);
    int toasts = 0;
    for (const engine::Node* node : mainScene()->getChildren()) {
        toasts += dynamic_cast<const Toast*>(node) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(toasts, 1);
    run(1.0f);
    EXPECT_EQ(Toast::shownOver(mainScene()), second) << "the second one keeps its own time";
    EXPECT_EQ(Toast::show(""), nullptr);
}

// Under the notice the page stays usable: a tap where it shows reaches the
// button below.
TEST_F(ToastTest, NeverTakesATouch) {
    RFLayer* page = createProbePage(std::make_shared<PageProbe>());
    auto* button = engine::Button::create();
    button->setContentSize(engine::Size{600, 200});
    button->setPosition(360, Toast::kBottom + Toast::kHeight / 2);
    int clicks = 0;
    button->addClickEventListener([&clicks](engine::Node*) { ++clicks; });
    page->addChild(button);
    SceneControl::getInstance()->jumpToLayer(page);
    tick(0);

    Toast::show("Sound: on");
    tick(0);
    engine::TouchDispatcher::getInstance()->tapAt(
        engine::Vec2{360, Toast::kBottom + Toast::kHeight / 2});
    EXPECT_EQ(clicks, 1);
}

// A text too long for one line gets smaller rather than leave the window.
TEST_F(ToastTest, ALongTextStaysInsideTheWindow) {
    const std::string longText(120, 'W');
    Toast* toast = Toast::show(longText);
    ASSERT_NE(toast, nullptr);
    const float width = toast->getContentSize().width;
    EXPECT_LE(width, engine::Director::getInstance()->getWinSize().width - 2 * Toast::kSideMargin);
    EXPECT_GE(toast->getLabel()->getFontSize(), Toast::kSmallestFontSize);
    EXPECT_LE(toast->getLabel()->getContentSize().width, width);
}

}  // namespace
}  // namespace shell_test
