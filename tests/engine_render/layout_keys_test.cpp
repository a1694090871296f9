/*
 * Checks that keys in a layout text become properties of the nodes built from it, and that
 * malformed values do no damage. The tests load JSON through the shared LayoutLoader, find the
 * children by name and compare their getters. For a class the engine does not know, a reader is
 * registered with the loader around a single load; it creates the node, reads the extra key and
 * records what had been set before its turn.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/layout/layout_loader.h"
#include "engine/scene.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/loading_bar.h"
#include "support/render_fixture.h"

namespace {

using engine::CapInsets;
using engine::LayoutLoader;
using engine::Node;

// A custom class with a key of its own.
class Badge : public Node {
  public:
    std::string caption;
};

class BadgeReader : public engine::NodeReader {
  public:
    Node* createNode() override { return engine::createAutoreleased<Badge>(); }
    void readProperties(Node* node, const engine::layout_json::Json& description) override {
        // A missing caption gives an empty optional, and the node then keeps its empty default.
        if (auto caption = engine::layout_json::string(description, "caption")) {
            static_cast<Badge*>(node)->caption = *caption;
        }
        sawName = node->getName();
    }
    std::string sawName;
};

class LayoutKeysTest : public engine_render_test::RenderTest {
  protected:
    Node* load(const char* text) { return LayoutLoader::getInstance()->createNodeFromText(text); }
};

TEST_F(LayoutKeysTest, ScaleOpacityAndPictureKeysReachTheirNodes) {
    // The last child is wrong on purpose: three insets, an opacity beyond a byte and a string for
    // the scale. The load must still succeed, and the other children must not suffer.
    Node* root = load(R"({"class": "Layer", "backgroundColor": [250, 250, 250], "children": [
        {"class": "ImageView", "name": "panel", "image": "card.png", "nineSlice": true,
         "capInsets": [12, 14, 16, 18], "scale": 0.5, "opacity": 128, "size": [10, 10]},
        {"class": "Button", "name": "tab", "normal": "tab.png", "dimmed": "tab_dim.png",
         "nineSlice": true, "capInsets": [1, 2, 3, 4]},
        {"class": "LoadingBar", "name": "battery", "image": "fill.png", "direction": "right"},
        {"class": "LoadingBar", "name": "plain", "image": "fill.png", "direction": "upwards"},
        {"class": "ImageView", "name": "bad", "capInsets": [1, 2, 3], "opacity": 900, "scale": "x"}
    ]})");
    ASSERT_NE(root, nullptr);
    auto* panel = static_cast<engine::ImageView*>(root->getChildByName("panel"));
    EXPECT_EQ(panel->getScale(), 0.5f);
    EXPECT_EQ(panel->getOpacity(), 128);
    // Opacity is held apart from the colour, so 128 must not show up as the colour's alpha.
    EXPECT_EQ(panel->getColor().a, 255);
    EXPECT_EQ(panel->getCapInsets(), (CapInsets{12, 14, 16, 18}));
    auto* tab = static_cast<engine::Button*>(root->getChildByName("tab"));
    EXPECT_EQ(tab->getDimmedImage(), "tab_dim.png");
    EXPECT_TRUE(tab->isNineSlice());
    EXPECT_EQ(tab->getCapInsets(), (CapInsets{1, 2, 3, 4}));
    // The key names the side the fill starts from, so "right" means right to left.
    EXPECT_EQ(static_cast<engine::LoadingBar*>(root->getChildByName("battery"))->getDirection(),
              engine::LoadingBar::Direction::RightToLeft);
    EXPECT_EQ(static_cast<engine::LoadingBar*>(root->getChildByName("plain"))->getDirection(),
              engine::LoadingBar::Direction::LeftToRight)
        << "an unknown direction is ignored";
    auto* bad = static_cast<engine::ImageView*>(root->getChildByName("bad"));
    EXPECT_EQ(bad->getCapInsets(), CapInsets{}) << "three insets are not insets";
    // The value is limited, not cut to its low byte, which would turn 900 into 132.
    EXPECT_EQ(bad->getOpacity(), 255) << "kept within 0..255";
    EXPECT_EQ(bad->getScale(), 1.0f);
    auto* layer = static_cast<engine::Layer*>(root);
    ASSERT_TRUE(layer->getBackgroundColor().has_value());
    // Three numbers were given, so the alpha is filled in as 255.
    EXPECT_EQ(*layer->getBackgroundColor(), (engine::Color4B{250, 250, 250, 255}));
}

TEST_F(LayoutKeysTest, ACustomReaderReadsKeysOfItsOwnAfterTheCommonOnes) {
    BadgeReader reader;
    // The layout says "Badge" while the reader is registered as "BadgeReader": the loader finds it
    // by the class name with "Reader" added.
    LayoutLoader::getInstance()->registerReader("BadgeReader", &reader);
    Node* root = load(R"({"children": [{"class": "Badge", "name": "b", "caption": "FDX-B"}]})");
    // The loader was given the address of a local, so it is taken back before the function can
    // end. This stands ahead of the ASSERTs because a failing one returns at once.
    LayoutLoader::getInstance()->registerReader("BadgeReader", nullptr);
    ASSERT_NE(root, nullptr);
    // The cast holds because BadgeReader::createNode made this node as a Badge.
    auto* badge = static_cast<Badge*>(root->getChildByName("b"));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->caption, "FDX-B");
    EXPECT_EQ(reader.sawName, "b") << "the common keys are applied first";
}

}  // namespace
