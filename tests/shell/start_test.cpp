/*
 * Checks what the app looks like once launched: the selected tab, the running scene, the delayed
 * page loading, the tab texts and the classes that layouts can create. The first test reads the
 * snapshot that AppEnvironment took at launch, while the others inspect the live scene after the
 * fixture has reset it. Expectations on the live scene must therefore hold whatever tests ran
 * earlier in the same program.
 */
#include <gtest/gtest.h>

#include "app/main_scene.h"
#include "engine/director.h"
#include "engine/layout/layout_loader.h"
#include "engine/scene.h"
#include "engine/widgets/button.h"
#include "engine/widgets/text.h"
#include "link/public_ref.h"
#include "pages/log/log_layer.h"
#include "pages/memory/memory_scene.h"
#include "pages/reader/reader_layer.h"
#include "shell/support/app_fixture.h"
#include "views/input_view.h"

namespace shell_test {
namespace {

constexpr engine::Color4B kWhite{255, 255, 255, 255};
constexpr engine::Color4B kIdle{116, 182, 228, 255};

// A plain TEST on purpose: AppTest::SetUp() resets the main scene, and this test is about the
// state before any reset. Reading the stored snapshot also makes it independent of test order.
TEST(Start, LogTabSelectedWithOnlyTheLogPage) {
    const StartState& state = AppEnvironment::startState();
    ASSERT_TRUE(state.launched);
    EXPECT_EQ(state.selectedTab, "Btn_LOG");
    // Lists follow tab order, where the log tab is second; hence the single white label and,
    // below, the single false at that place.
    EXPECT_EQ(state.labelColours, (std::vector<engine::Color4B>{kIdle, kWhite, kIdle, kIdle}));
    // The selected tab is the one not bright.
    EXPECT_EQ(state.bright, (std::vector<bool>{true, false, true, true}));
    EXPECT_EQ(state.stack, std::vector<std::string>{"LOGLayer"});
    EXPECT_TRUE(state.delayToLoadScheduled);
}

class StartScene : public AppTest {};

TEST_F(StartScene, RunsTheMainSceneWithTheTabBarOnTop) {
    engine::Director* director = engine::Director::getInstance();
    ASSERT_NE(director->getRunningScene(), nullptr);
    EXPECT_EQ(mainScene()->getParent(), director->getRunningScene());
    EXPECT_EQ(director->getWinSize(), (engine::Size{720, 1280}));
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 30.0);
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_FALSE(PublicRef::backGround());

    engine::Node* tabBar = mainScene()->getTabBar();
    ASSERT_NE(tabBar, nullptr);
    EXPECT_EQ(tabBar->getName(), "FileNode_1");
    EXPECT_EQ(tabBar->getLocalZOrder(), MainScene::kTabBarZOrder);
    EXPECT_EQ(LOGLayer::getInstance()->getLocalZOrder(), MainScene::kPageZOrder);
    EXPECT_EQ(mainScene()->getCurrectLayer(), LOGLayer::getInstance());
    for (const char* name : MainScene::kTabNames) {
        EXPECT_NE(tab(name), nullptr) << name;
    }
}

TEST_F(StartScene, DelayToLoadFiresOnceAfterOneSecond) {
    // The timer was armed at launch; the pages it makes are singletons.
    run(1.1f);
    // Holds in any test order. If an earlier test already ran past the first second, the timer has
    // fired and is just as absent; otherwise the 1.1 seconds above take it past its due time.
    EXPECT_FALSE(mainScene()->isScheduled(MainScene::kDelayToLoadKey));
    EXPECT_NE(MemoryScene::getInstance(), nullptr);
    EXPECT_NE(ReaderLayer::getInstance(), nullptr);
    // Still on the log tab: loading the other pages shows none of them.
    EXPECT_EQ(mainScene()->getCurrectLayer(), LOGLayer::getInstance());
    // Having no parent means the page exists without being part of the scene.
    EXPECT_EQ(MemoryScene::getInstance()->getParent(), nullptr);
}

TEST_F(StartScene, TheTabLabelsShowTheirLanguageTexts) {
    // Every tab label is named by its id and relabelled at start.
    const struct {
        const char* button;
        const char* english;
    } tabs[] = {{"Btn_Reader", "Scanner"},
                {"Btn_LOG", "Log"},
                {"Btn_Settings", "Settings"},
                {"Btn_Memory", "Memory"}};
    for (const auto& t : tabs) {
        // Reset for each tab, so a button without a text label fails the assertion below instead
        // of reusing the label found for the previous tab.
        engine::Text* label = nullptr;
        for (engine::Node* node : tab(t.button)->getChildren()) {
            if (node->isTextLabel()) {
                // The unchecked cast relies on isTextLabel() having just been true for this node.
                label = static_cast<engine::Text*>(node);
                break;
            }
        }
        ASSERT_NE(label, nullptr) << t.button;
        EXPECT_EQ(label->getString(), t.english) << t.button;
    }
}

TEST_F(StartScene, EveryCustomClassHasItsReader) {
    // These are lookup keys, so the spelling must match the registered names exactly, odd ones
    // included. "Reader" is appended to each: "LOG" is looked up as "LOGReader", and "Reader"
    // itself as "ReaderReader".
    const char* const layoutNames[] = {
        "MainScene",    "Reader",        "BTItem",    "LOG",          "LOGItem",
        "SettingLayer", "LanguageLayer", "FAQLayer",  "WarnningView", "DeleteWarnning",
        "ReaderInfos",  "MemoryScene",   "MemoryTop", "TurnBtn",      "EnableBtn",
        "SelectBtn",    "Loading",       "InfoItem",  "TopBack",      "InputView"};
    for (const char* name : layoutNames) {
        EXPECT_NE(engine::LayoutLoader::getInstance()->findReader(std::string(name) + "Reader"),
                  nullptr)
            << name;
    }
}

TEST_F(StartScene, LayoutClassNamesMakeThePageClasses) {
    // The nodes are named differently from their classes, so the typed lookups below show that the
    // class came from the layout's class name and not from the node's name.
    engine::Node* pages = engine::LayoutLoader::getInstance()->createNode("ShellTest/Pages.csb");
    ASSERT_NE(pages, nullptr);
    EXPECT_NE(pages->childNamed<ReaderLayer>("AsReader"), nullptr);
    EXPECT_NE(pages->childNamed<LOGLayer>("AsLog"), nullptr);
    EXPECT_NE(pages->childNamed<InputView>("AsInput"), nullptr);
    // A fresh node, not the singleton.
    EXPECT_NE(pages->getChildByName("AsReader"), ReaderLayer::getInstance());
}

}  // namespace
}  // namespace shell_test
