/*
 * Renders the main layout's tab bar offscreen and checks the icon colours by counting pixels. For
 * each of two frame heights it loads the layout and finds the four tab buttons, then selects each
 * in turn, ticks, captures, and counts white and idle blue pixels inside every icon's square.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "app/node_readers.h"
#include "engine/file_utils.h"
#include "engine/layout/layout_loader.h"
#include "engine/widgets/button.h"
#include "support/offscreen_frame.h"

namespace {

using engine::Rect;
using engine::Vec2;

// Each channel may be off by 6 and alpha is ignored. White and idle blue lie much further apart,
// so no pixel counts as both.
bool near(SDL_Color c, int r, int g, int b) {
    return std::abs(c.r - r) <= 6 && std::abs(c.g - g) <= 6 && std::abs(c.b - b) <= 6;
}
bool isWhite(SDL_Color c) {
    return near(c, 255, 255, 255);
}
bool isIdleBlue(SDL_Color c) {
    return near(c, 116, 182, 228);
}

// The tab bar of the real main layout, drawn with one tab selected the way
// the main scene selects it (not bright): the selected tab's icon is white
// like its label, the others' idle blue.
TEST(TabBar, TheSelectedTabsIconIsWhiteAndTheOthersIdleBlue) {
    engine::FileUtils::getInstance()->addSearchPath(VANTREL_RESOURCE_DIR);
    registerAppNodeReaders();
    constexpr std::array<const char*, 4> kTabs{"Btn_Reader", "Btn_LOG", "Btn_Settings",
                                               "Btn_Memory"};
    for (const float height : {1280.0f, 1600.0f}) {
        SCOPED_TRACE(height);
        // One frame per height: it closes at the end of the pass, before the next one opens.
        screen_test::OffscreenFrame frame;
        ASSERT_TRUE(frame.open(height));
        engine::Node* root = engine::LayoutLoader::getInstance()->createNode("Public/Layer.csb");
        ASSERT_NE(root, nullptr);
        frame.scene()->addChild(root);
        engine::Node* bar = root->getChildByName("FileNode_1");
        ASSERT_NE(bar, nullptr);
        std::array<engine::Button*, 4> tabs{};
        for (std::size_t i = 0; i < kTabs.size(); ++i) {
            tabs[i] = bar->childNamed<engine::Button>(kTabs[i]);
            ASSERT_NE(tabs[i], nullptr) << kTabs[i];
        }
        for (std::size_t selected = 0; selected < tabs.size(); ++selected) {
            SCOPED_TRACE(kTabs[selected]);
            for (std::size_t i = 0; i < tabs.size(); ++i) {
                tabs[i]->setBright(i != selected);
            }
            engine::Director::getInstance()->tick(1.0f / 30);
            ASSERT_TRUE(frame.capture());
            for (std::size_t i = 0; i < tabs.size(); ++i) {
                SCOPED_TRACE(kTabs[i]);
                // The icon: 64 across, its centre 84 above the tab's bottom.
                const Vec2 corner = tabs[i]->convertToWorldSpace(Vec2{58, 52});
                const Rect icon{corner, {64, 64}};
                // The square holds 4096 pixels: more than 200 of the right colour show that the
                // icon is there without fixing its exact shape, while the other colour must be
                // absent altogether.
                const int white = frame.count(icon, isWhite);
                const int blue = frame.count(icon, isIdleBlue);
                if (i == selected) {
                    EXPECT_GT(white, 200) << "the icon is drawn white";
                    EXPECT_EQ(blue, 0) << "nothing of it stays idle blue";
                } else {
                    EXPECT_GT(blue, 200) << "the icon is drawn idle blue";
                    EXPECT_EQ(white, 0);
                }
            }
        }
    }
}

}  // namespace
