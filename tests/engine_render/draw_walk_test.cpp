/*
 * Draws small node trees through a recording backend and checks the commands that come out: their
 * order, opacity, tint, place, clip and kind. Each draw starts a new recording, which tests read
 * through backend_ or by image name, so a node that was not drawn shows up as a missing command.
 * Image names serve as labels for the nodes. ScrollClipTest builds a long list on top of the same
 * fixture to check clipping and the skipping of rows out of sight.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/render/recording_backend.h"
#include "engine/scene.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/scroll_view.h"
#include "engine/widgets/skeleton_node.h"
#include "support/render_fixture.h"

namespace {

using engine::DrawCommand;
using engine::ImageView;
using engine::Node;
using engine::Rect;
using engine::ScrollView;
using engine::Size;
using engine::Vec2;

// Sets the size itself, so that the expected rectangles do not hang on the measurements of an
// image.
ImageView* picture(const std::string& image, Size size = Size{100, 50}) {
    ImageView* view = ImageView::create(image);
    view->setContentSize(size);
    return view;
}

// Compares with a small tolerance, since a rotated or scaled rectangle carries float rounding.
void expectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-3) << what;
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-3) << what;
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3) << what;
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3) << what;
}

// Commands without an image, such as plain fills, are left out, so the result lists just the
// pictures in drawing order.
std::vector<std::string> imagesInOrder(const engine::RecordingBackend& backend) {
    std::vector<std::string> images;
    for (const DrawCommand& command : backend.commands()) {
        if (!command.image.empty()) {
            images.push_back(command.image);
        }
    }
    return images;
}

class DrawWalkTest : public engine_render_test::RenderTest {};

TEST_F(DrawWalkTest, DrawsByZOrderStableForEqualZAndAfterReordering) {
    ImageView* parent = picture("parent");
    scene_->addChild(parent);
    parent->addChild(picture("z1a"), 1);
    // A negative z puts a child behind its parent: it is drawn before the parent's own picture,
    // while children at 0 and above come after it.
    parent->addChild(picture("back"), -1);
    parent->addChild(picture("z0a"), 0);
    parent->addChild(picture("z0b"), 0);
    parent->addChild(picture("z1b"), 1);
    EXPECT_EQ(imagesInOrder(draw()),
              (std::vector<std::string>{"back", "parent", "z0a", "z0b", "z1a", "z1b"}));

    // A node moved to another z takes its place among its new equals by
    // when it was added.
    parent->getChildren()[1]->setLocalZOrder(1);  // z0a
    // Index 0 is still the node at -1, since the move above changed only the order behind it. With
    // z 5 it goes from before the parent to the very end.
    parent->getChildren()[0]->setLocalZOrder(5);  // back
    EXPECT_EQ(imagesInOrder(draw()),
              (std::vector<std::string>{"parent", "z0b", "z1a", "z0a", "z1b", "back"}));
}

TEST_F(DrawWalkTest, HiddenOrTransparentSubtreesDrawNothing) {
    struct Case {
        const char* name;
        bool parentVisible;
        bool childVisible;
        std::uint8_t parentOpacity;
        bool childDrawn;
        bool parentDrawn;
    };
    const Case cases[] = {
        {"all shown", true, true, 255, true, true},
        {"hidden child", true, false, 255, false, true},
        {"hidden parent", false, true, 255, false, false},
        {"transparent parent", true, true, 0, false, false},
    };
    for (const Case& c : cases) {
        ImageView* parent = picture("parent");
        ImageView* child = picture("child");
        parent->addChild(child);
        // A sibling drawn in each case shows that the walk skips just the hidden subtree and goes
        // on with the rest.
        scene_->addChild(picture("sibling"));
        scene_->addChild(parent);
        parent->setVisible(c.parentVisible);
        parent->setOpacity(c.parentOpacity);
        child->setVisible(c.childVisible);
        draw();
        // A parent with opacity 0 takes its child along, though the child's own opacity was left
        // alone, because opacity multiplies down the tree.
        EXPECT_EQ(backend_.withImage("child").size(), c.childDrawn ? 1u : 0u) << c.name;
        EXPECT_EQ(backend_.withImage("parent").size(), c.parentDrawn ? 1u : 0u) << c.name;
        EXPECT_EQ(backend_.withImage("sibling").size(), 1u) << c.name;
        // Empties the scene so that the next case counts its own pictures only.
        scene_->removeAllChildren();
    }
}

TEST_F(DrawWalkTest, OpacityMultipliesIntoDescendantsAndIsNotTheColoursAlpha) {
    ImageView* outer = picture("outer");
    ImageView* inner = picture("inner");
    ImageView* leaf = picture("leaf");
    outer->addChild(inner);
    inner->addChild(leaf);
    scene_->addChild(outer);
    outer->setColor(engine::Color4B{10, 20, 30, 100});
    outer->setOpacity(128);
    // 51 / 255 is 0.2, so inner comes to about 0.502 * 0.2 = 0.1. The leaf sets no opacity of its
    // own and gets the same value.
    inner->setOpacity(51);
    EXPECT_EQ(outer->getColor().a, 100) << "opacity leaves the colour alone";
    draw();
    EXPECT_NEAR(only("outer").opacity, 128 / 255.0, 1e-4);
    EXPECT_EQ(only("outer").color, (engine::Color4B{10, 20, 30, 100}))
        << "the tint keeps its alpha";
    EXPECT_NEAR(only("inner").opacity, 128 / 255.0 * 51 / 255.0, 1e-4);
    EXPECT_NEAR(only("leaf").opacity, 128 / 255.0 * 51 / 255.0, 1e-4);
    EXPECT_EQ(only("leaf").color.a, 255) << "a colour's alpha stays with its node";
}

TEST_F(DrawWalkTest, WorldRectanglesFollowPositionAnchorScaleAndRotation) {
    struct Case {
        const char* name;
        Vec2 position;
        Vec2 anchor;
        float scale;
        float rotation;
        Rect world;  // of a 100 x 50 picture inside a holder at (10, 20)
    };
    // The anchor lands at the holder's place plus the position, here (210, 320), and scale and
    // rotation work about it. Centred, 210 - 50 and 320 - 25 give (160, 295). Doubled, the
    // distances are 100 and 50, which gives (110, 270). A quarter turn swaps the sides to 50 x
    // 100, so the corner is at (185, 270).
    const Case cases[] = {
        {"bottom-left anchor", {200, 300}, {0, 0}, 1, 0, {{210, 320}, {100, 50}}},
        {"centred", {200, 300}, {0.5f, 0.5f}, 1, 0, {{160, 295}, {100, 50}}},
        {"scaled about the anchor", {200, 300}, {0.5f, 0.5f}, 2, 0, {{110, 270}, {200, 100}}},
        {"quarter turn", {200, 300}, {0.5f, 0.5f}, 1, 90, {{185, 270}, {50, 100}}},
        {"top-right anchor", {200, 300}, {1, 1}, 0.5f, 0, {{160, 295}, {50, 25}}},
    };
    for (const Case& c : cases) {
        Node* holder = Node::create();
        holder->setPosition(Vec2{10, 20});
        ImageView* view = picture("p");
        view->setAnchorPoint(c.anchor);
        view->setPosition(c.position);
        view->setScale(c.scale);
        view->setRotation(c.rotation);
        holder->addChild(view);
        scene_->addChild(holder);
        draw();
        expectRect(only("p").world, c.world, c.name);
        // The local rectangle keeps the node's own size; scale and rotation show up in the world
        // rectangle alone.
        EXPECT_EQ(only("p").local.size, (Size{100, 50})) << c.name;
        // Drawing and touch agree on where the node is.
        const Vec2 corner = view->convertToWorldSpace(Vec2{0, 0});
        const Vec2 drawn = only("p").transform.apply(Vec2{0, 0});
        EXPECT_NEAR(corner.x, drawn.x, 1e-3) << c.name;
        EXPECT_NEAR(corner.y, drawn.y, 1e-3) << c.name;
        scene_->removeAllChildren();
    }
}

// A 720 x 600 list at (0, 130) holding twenty 100-high rows, the first at
// the top of its 2000 units of content.
class ScrollClipTest : public DrawWalkTest {
  protected:
    // The base set-up comes first, as the list is added to the scene it provides.
    void SetUp() override {
        DrawWalkTest::SetUp();
        list_ = ScrollView::create();
        list_->setContentSize(Size{720, 600});
        list_->setPosition(Vec2{0, 130});
        list_->setInnerContainerSize(Size{720, 2000});
        for (int i = 0; i < 20; ++i) {
            ImageView* row = picture("row" + std::to_string(i), Size{720, 100});
            row->setAnchorPoint(Vec2{0, 0});
            // y grows upwards, so the first row gets the highest place: row0 starts at 1900 and
            // row19 at 0. With the anchor at the bottom left, the position is the row's lower
            // corner.
            row->setPosition(Vec2{0, 2000.0f - 100.0f * static_cast<float>(i + 1)});
            list_->addChild(row);
        }
        scene_->addChild(list_);
        scene_->addChild(picture("outside"));
    }
    // Draws anew at each call, so afterwards backend_ holds the commands of this very pass and a
    // test can go on to look at their clips.
    std::vector<std::string> drawnRows() {
        std::vector<std::string> rows;
        for (const std::string& image : imagesInOrder(draw())) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // test for the prefix.
            if (image.rfind("row", 0) == 0) {
                rows.push_back(image);
            }
        }
        return rows;
    }
    ScrollView* list_ = nullptr;
};

TEST_F(ScrollClipTest, RowsAreClippedToTheirScrollViewAndRowsOutOfSightAreNotDrawn) {
    const Rect view{{0, 130}, {720, 600}};
    // The list starts at its top, with content 1400 to 2000 in view. That is six rows of 100, from
    // row0 down to row5.
    EXPECT_EQ(drawnRows(),
              (std::vector<std::string>{"row0", "row1", "row2", "row3", "row4", "row5"}));
    for (const DrawCommand& command : backend_.commands()) {
        if (command.image.rfind("row", 0) == 0) {
            ASSERT_TRUE(command.clip.has_value()) << command.image;
            expectRect(*command.clip, view, command.image);
        }
    }
    EXPECT_FALSE(only("outside").clip.has_value()) << "the clip ends with the scroll view";

    // Half a row down: the row on the edge is drawn, clipped.
    list_->setInnerContainerPosition(Vec2{0, 600 - 2000 + 50});
    // The container at -1350 shows content 1350 to 1950. That cuts row0, at 1900 to 2000, in half
    // and lets in the upper half of row6, at 1300 to 1400, so seven rows are drawn.
    EXPECT_EQ(drawnRows(),
              (std::vector<std::string>{"row0", "row1", "row2", "row3", "row4", "row5", "row6"}));
    list_->setInnerContainerPosition(Vec2{0, 0});  // the bottom of the content
    // Content 0 to 600 is in view. Row13 starts at exactly 600 and merely touches the edge, so it
    // is not drawn.
    EXPECT_EQ(drawnRows(),
              (std::vector<std::string>{"row14", "row15", "row16", "row17", "row18", "row19"}));
}

TEST_F(ScrollClipTest, NestedScrollViewsClipToTheOverlap) {
    ScrollView* inner = ScrollView::create();
    inner->setContentSize(Size{400, 1000});  // taller than the outer view
    inner->setPosition(Vec2{100, 1500});
    ImageView* cell = picture("cell", Size{400, 1000});
    cell->setAnchorPoint(Vec2{0, 0});
    inner->addChild(cell);
    list_->addChild(inner);
    // The inner view starts at 1500 in the content, so it lies 300 above the list's lower edge and
    // at 430 in the world. The list ends at 130 + 600 = 730, which leaves 300 of the inner view's
    // 1000 units. Its width of 400 fits whole.
    list_->setInnerContainerPosition(Vec2{0, -1200});  // content 1200..1800 in view
    draw();
    ASSERT_TRUE(only("cell").clip.has_value());
    expectRect(*only("cell").clip, Rect{{100, 430}, {400, 300}}, "overlap of the two views");

    // Content 0 to 600 is in view while the inner view starts at 1500. The overlap is empty, and
    // its cell must be left out and not drawn with an empty clip.
    list_->setInnerContainerPosition(Vec2{0, 0});  // the inner view out of sight
    draw();
    EXPECT_TRUE(backend_.withImage("cell").empty());
}

TEST_F(DrawWalkTest, APlayingSkeletonDrawsASpinnerThatTurnsWithTheClock) {
    auto* skeleton = engine::SkeletonNode::create();
    skeleton->getAnimationPlayer()->addAnimation("spin", true);
    skeleton->setContentSize(Size{100, 100});
    skeleton->setPosition(Vec2{300, 300});
    scene_->addChild(skeleton);
    // A count of 0 for the whole pass also shows that the bare scene draws nothing, so the
    // commands counted below are the spinner's alone.
    EXPECT_EQ(draw().drawCount(), 0u) << "a stopped skeleton shows nothing";

    skeleton->getAnimationPlayer()->play("spin");
    draw();
    // Stops the test here if nothing was drawn, since front is called on the commands further down
    // and needs at least one.
    ASSERT_EQ(backend_.drawCount(), static_cast<std::size_t>(engine::SkeletonNode::kSpinnerSpokes));
    for (const DrawCommand& command : backend_.commands()) {
        EXPECT_EQ(command.kind, DrawCommand::Kind::FillRect);
        EXPECT_TRUE(Rect({{300, 300}, {100, 100}}).containsPoint(command.world.origin));
    }
    // A copy and not a reference, because the next draw replaces the recorded commands.
    const engine::Affine before = backend_.commands().front().transform;
    run(0.1f);
    draw();
    EXPECT_FALSE(backend_.commands().front().transform == before) << "the spinner turns";
}

TEST_F(DrawWalkTest, ALayerFillsItsBackgroundBeforeItsChildren) {
    engine::Layer* layer = engine::Layer::create();
    layer->setBackgroundColor(engine::Color4B{250, 250, 250, 255});
    layer->addChild(picture("on top"));
    scene_->addChild(layer);
    draw();
    // Guards the two indexed reads below, which would be out of range with fewer commands.
    ASSERT_GE(backend_.commands().size(), 2u);
    const DrawCommand& fill = backend_.commands()[0];
    EXPECT_EQ(fill.kind, DrawCommand::Kind::FillRect);
    // The layer was given no size here, yet its fill covers the window of 720 x 1280.
    expectRect(fill.world, Rect{{0, 0}, {720, 1280}}, "the whole window");
    EXPECT_EQ(backend_.commands()[1].image, "on top");
}

}  // namespace
