/*
 * Checks the main scene's page stack: tabs, jumps, back steps and replacement, and what each does
 * to the tab bar and to page lifetimes. Only the top page is a child of the scene; pages below it
 * are kept alive by the stack. The tab bar is shown for a root page and moved away while a sub
 * page is open. Probe pages report their destruction, and a tick(0) comes before those checks so
 * that pending references are dropped first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/main_scene.h"
#include "app/scene_control.h"
#include "engine/layout/layout_loader.h"
#include "engine/ref.h"
#include "engine/widgets/button.h"
#include "pages/log/log_layer.h"
#include "pages/memory/memory_scene.h"
#include "pages/reader/reader_infos.h"
#include "pages/reader/reader_layer.h"
#include "pages/settings/setting_layer.h"
#include "shell/support/app_fixture.h"

namespace shell_test {
namespace {

// Tab bar positions on the 720 x 1280 screen: 360 is the horizontal middle, and the negative y
// puts the bar below the bottom edge.
constexpr engine::Vec2 kShown{360, 66};
constexpr engine::Vec2 kHidden{360, -360};
constexpr engine::Color4B kWhite{255, 255, 255, 255};
constexpr engine::Color4B kIdle{116, 182, 228, 255};

// Takes the first text label among the button's children. Without one the result is fully
// transparent black, which equals neither kWhite nor kIdle, so a missing label fails the
// comparison.
engine::Color4B labelColour(engine::Button* button) {
    for (engine::Node* node : button->getChildren()) {
        if (node->isTextLabel()) {
            return node->getColor();
        }
    }
    return {0, 0, 0, 0};
}

class PageStack : public AppTest {
  protected:
    std::vector<RFLayer*> stack() const { return mainScene()->getPageStack(); }
    engine::Vec2 tabBarPosition() const { return mainScene()->getTabBar()->getPosition(); }
};

TEST_F(PageStack, EachTabShowsItsRootPageAlone) {
    const struct {
        const char* button;
        // A function and not a stored pointer, so the page is looked up inside the loop, after the
        // tab has been clicked.
        RFLayer* (*page)();
    } tabs[] = {
        {"Btn_Reader", []() -> RFLayer* { return ReaderLayer::getInstance(); }},
        {"Btn_LOG", []() -> RFLayer* { return LOGLayer::getInstance(); }},
        {"Btn_Settings", []() -> RFLayer* { return SettingLayer::getInstance(); }},
        {"Btn_Memory", []() -> RFLayer* { return MemoryScene::getInstance(); }},
    };
    for (const auto& t : tabs) {
        SCOPED_TRACE(t.button);
        ASSERT_TRUE(click(tab(t.button)));
        RFLayer* root = t.page();
        EXPECT_EQ(mainScene()->getSelectedTab(), tab(t.button));
        EXPECT_EQ(stack(), std::vector<RFLayer*>{root});
        EXPECT_EQ(mainScene()->getCurrectLayer(), root);
        EXPECT_EQ(root->getParent(), mainScene());
        EXPECT_EQ(tabBarPosition(), kShown);
        for (const char* name : MainScene::kTabNames) {
            // A selected tab has a white label but is not bright; the other three are the reverse.
            // Checking all four after each click also shows that the previously selected tab was
            // restored.
            const bool selected = std::string(name) == t.button;
            EXPECT_EQ(tab(name)->isBright(), !selected) << name;
            EXPECT_EQ(labelColour(tab(name)), selected ? kWhite : kIdle) << name;
        }
        // The previous root pages are off the scene but alive.
        for (const auto& other : tabs) {
            if (other.page() != root) {
                EXPECT_EQ(other.page()->getParent(), nullptr) << other.button;
            }
        }
    }
}

TEST_F(PageStack, TabClicksAreIgnoredWhileWaiting) {
    auto probe = std::make_shared<PageProbe>();
    RFLayer* sub = createProbePage(probe);
    // With a sub page open, even a click on the selected log tab would change the stack if it got
    // through, so the loop can cover all the tabs.
    SceneControl::getInstance()->jumpToLayer(sub);
    mainScene()->isWaiting = true;
    for (const char* name : MainScene::kTabNames) {
        SCOPED_TRACE(name);
        // The click's result is left unchecked: what counts is that selection, stack and colours
        // stay as they were.
        click(tab(name));
        EXPECT_EQ(mainScene()->getSelectedTab(), tab("Btn_LOG"));
        EXPECT_EQ(stack(), (std::vector<RFLayer*>{LOGLayer::getInstance(), sub}));
        EXPECT_EQ(labelColour(tab("Btn_LOG")), kWhite);
        EXPECT_EQ(labelColour(tab("Btn_Reader")), kIdle);
        EXPECT_FALSE(tab("Btn_LOG")->isBright());
    }
    mainScene()->isWaiting = false;
    ASSERT_TRUE(click(tab("Btn_Reader")));
    EXPECT_EQ(mainScene()->getSelectedTab(), tab("Btn_Reader"));
}

TEST_F(PageStack, JumpTwiceAndBackThreeTimes) {
    RFLayer* root = LOGLayer::getInstance();
    auto probeA = std::make_shared<PageProbe>();
    auto probeB = std::make_shared<PageProbe>();
    RFLayer* a = createProbePage(probeA);
    RFLayer* b = createProbePage(probeB);
    // A is held by the test as well as by the stack, B by the stack alone. Popping both therefore
    // shows one page surviving and the other destroyed.
    engine::RefPtr<RFLayer> keepA(a);
    SceneControl* control = SceneControl::getInstance();

    control->jumpToLayer(a);
    EXPECT_EQ(tabBarPosition(), kHidden);
    control->jumpToLayer(b);
    EXPECT_EQ(stack(), (std::vector<RFLayer*>{root, a, b}));
    EXPECT_EQ(control->getCurrectLayer(), b);
    EXPECT_EQ(b->getParent(), mainScene());
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_EQ(tabBarPosition(), kHidden);

    // From root, A, B this leaves root, A. A is still a sub page, so the tab bar stays hidden
    // until the next step back reaches the root.
    control->jumpBack();
    EXPECT_EQ(stack(), (std::vector<RFLayer*>{root, a}));
    EXPECT_EQ(a->getParent(), mainScene());
    EXPECT_EQ(tabBarPosition(), kHidden);
    tick(0);
    // Nothing held B but the stack.
    EXPECT_TRUE(probeB->destroyed);

    control->jumpBack();
    EXPECT_EQ(stack(), std::vector<RFLayer*>{root});
    EXPECT_EQ(root->getParent(), mainScene());
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(control->getCurrectLayer(), root);
    EXPECT_EQ(tabBarPosition(), kShown);

    // Going back with only the root left must change nothing: the root is neither removed nor
    // taken off the scene.
    control->jumpBack();
    EXPECT_EQ(stack(), std::vector<RFLayer*>{root});
    EXPECT_EQ(root->getParent(), mainScene());
    EXPECT_EQ(tabBarPosition(), kShown);
    tick(0);
    EXPECT_FALSE(probeA->destroyed);  // the test still holds it
}

TEST_F(PageStack, ASingletonPageSurvivesBeingPopped) {
    ReaderInfos* infos = ReaderInfos::getInstance();
    tick(0);  // the load's own reference is gone
    // Counted after the tick, since a pending release would otherwise lower the number later and
    // hide an imbalance. Pushing and popping must take and drop the same number of references.
    const unsigned before = infos->getReferenceCount();
    SceneControl::getInstance()->jumpToLayer(infos);
    EXPECT_EQ(infos->getParent(), mainScene());
    SceneControl::getInstance()->jumpBack();
    tick(0);
    EXPECT_EQ(infos->getParent(), nullptr);
    EXPECT_EQ(infos->getReferenceCount(), before);
    EXPECT_EQ(ReaderInfos::getInstance(), infos);
}

TEST_F(PageStack, ClickingTheSelectedTabDropsTheSubPages) {
    auto probe = std::make_shared<PageProbe>();
    SceneControl::getInstance()->jumpToLayer(createProbePage(probe));
    ASSERT_EQ(tabBarPosition(), kHidden);
    // The tab bar slid away, so the tab is clicked directly.
    mainScene()->btnClick(tab("Btn_LOG"));
    EXPECT_EQ(stack(), std::vector<RFLayer*>{LOGLayer::getInstance()});
    EXPECT_EQ(LOGLayer::getInstance()->getParent(), mainScene());
    EXPECT_EQ(tabBarPosition(), kShown);
    tick(0);
    EXPECT_TRUE(probe->destroyed);
}

// Replacing clears the stack down to the bottom: log, A, B becomes the settings page alone. The
// log page leaves the scene too, and the tab bar returns because the new page is a root.
TEST_F(PageStack, ReplacingDropsEveryPage) {
    auto probeA = std::make_shared<PageProbe>();
    auto probeB = std::make_shared<PageProbe>();
    SceneControl* control = SceneControl::getInstance();
    control->jumpToLayer(createProbePage(probeA));
    control->jumpToLayer(createProbePage(probeB));
    control->replaceLayer(SettingLayer::getInstance());
    EXPECT_EQ(stack(), std::vector<RFLayer*>{SettingLayer::getInstance()});
    EXPECT_EQ(LOGLayer::getInstance()->getParent(), nullptr);
    EXPECT_EQ(tabBarPosition(), kShown);
    tick(0);
    EXPECT_TRUE(probeA->destroyed);
    EXPECT_TRUE(probeB->destroyed);
}

TEST_F(PageStack, JumpOnAnEmptyStackActsAsReplace) {
    // A second main scene, apart from the running one. It has no parent here, so the RefPtr keeps
    // it alive for the length of the test.
    engine::RefPtr<MainScene> empty(dynamic_cast<MainScene*>(
        engine::LayoutLoader::getInstance()->createNode("ShellTest/EmptyMain.csb")));
    ASSERT_TRUE(empty);
    // Without tab buttons the first tab click finds nothing to select.
    empty->initCsbNode();
    ASSERT_TRUE(empty->getPageStack().empty());
    ASSERT_NE(empty->getTabBar(), nullptr);

    auto probe = std::make_shared<PageProbe>();
    RFLayer* page = createProbePage(probe);
    // Called on this scene directly, as SceneControl's jumps land in the running main scene. The
    // page becomes the root, which is why the tab bar is expected in its shown place and not
    // hidden as after an ordinary jump.
    empty->jumpToLayer(page);
    EXPECT_EQ(empty->getPageStack(), std::vector<RFLayer*>{page});
    EXPECT_EQ(empty->getCurrectLayer(), page);
    EXPECT_EQ(page->getParent(), empty.get());
    EXPECT_EQ(page->getLocalZOrder(), MainScene::kPageZOrder);
    EXPECT_EQ(empty->getTabBar()->getPosition(), kShown);

    empty->jumpBack();  // one page: nothing happens
    EXPECT_EQ(empty->getPageStack(), std::vector<RFLayer*>{page});
    EXPECT_EQ(empty->getTabBar()->getLocalZOrder(), MainScene::kTabBarZOrder);
}

}  // namespace
}  // namespace shell_test
