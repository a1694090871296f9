// Frames are drawn only when something changed the picture: each kind of
// change draws exactly one frame, an idle scene draws none, and what moves
// by itself (an action, a playing spinner) draws while it moves.

#include <functional>
#include <string>

#include "engine/actions.h"
#include "engine/redraw.h"
#include "engine/scene.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/loading_bar.h"
#include "engine/widgets/scroll_view.h"
#include "engine/widgets/skeleton_node.h"
#include "engine/widgets/text.h"
#include "engine_render/support/render_fixture.h"

namespace engine_render_test {
namespace {

constexpr float kFrame = 1.0f / 30.0f;

// Holds a scene with one node of each sort that the tests change, and counts the frames the
// Director decides to draw. Tests compare against frames0_, which settle() sets once the frames
// caused by building the scene have passed.
class RedrawTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        // The recording backend stands in for the screen: a frame is begun when the Director calls
        // this, so frameCount() shows its decisions. The lambda holds this, which is why TearDown
        // replaces it before the fixture goes away.
        engine::Director::getInstance()->setRenderer([this](engine::Scene* scene) {
            backend_.beginFrame();
            engine::drawTree(scene, backend_);
        });
        node_ = engine::Node::create();
        node_->setContentSize({100, 100});
        scene_->addChild(node_);
        // The starting values "one", "a.png" and 10 percent are repeated by the test that sets
        // what is already there; change them together.
        label_ = engine::Text::create("one", "", 24);
        scene_->addChild(label_);
        image_ = engine::ImageView::create("a.png");
        scene_->addChild(image_);
        bar_ = engine::LoadingBar::create("bar.png", 10);
        scene_->addChild(bar_);
        list_ = engine::ScrollView::create();
        list_->setContentSize({200, 200});
        // The content is 800 high in a view of 200, which leaves 600 to scroll, so the positions
        // -100 and -300 used below lie within range.
        list_->setInnerContainerSize({200, 800});
        scene_->addChild(list_);
        layer_ = engine::Layer::create();
        scene_->addChild(layer_);
        // Adding the nodes above is itself a change, so its frames must be over before a test
        // starts to count.
        settle();
    }
    void TearDown() override {
        engine::Director::getInstance()->setRenderer({});
        RenderTest::TearDown();
    }
    // Lets whatever is under way finish, then counts from zero.
    void settle() {
        run(1.0f);
        frames0_ = backend_.frameCount();
    }
    std::size_t framesDrawn() const { return backend_.frameCount() - frames0_; }

    engine::Node* node_ = nullptr;
    engine::Text* label_ = nullptr;
    engine::ImageView* image_ = nullptr;
    engine::LoadingBar* bar_ = nullptr;
    engine::ScrollView* list_ = nullptr;
    engine::Layer* layer_ = nullptr;
    std::size_t frames0_ = 0;
};

TEST_F(RedrawTest, AnIdleSceneDrawsNoFrame) {
    run(5.0f);
    EXPECT_EQ(framesDrawn(), 0u);
}

TEST_F(RedrawTest, EachKindOfChangeDrawsExactlyOneFrame) {
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    // The order matters, since the changes pile up on the same nodes: removing needs the child
    // added just before, and showing needs the node hidden first. Each value has to differ from
    // the one in place, or no frame would be due.
    const Change changes[] = {
        {"node added", [&] { node_->addChild(engine::Node::create()); }},
        {"node removed", [&] { node_->removeAllChildren(); }},
        {"moved", [&] { node_->setPosition(10, 20); }},
        {"resized",
         [&] {
             node_->setContentSize({50, 60});
         }},
        {"hidden", [&] { node_->setVisible(false); }},
        {"shown", [&] { node_->setVisible(true); }},
        {"turned", [&] { node_->setRotation(90); }},
        {"scaled", [&] { node_->setScale(2); }},
        {"z-order", [&] { node_->setLocalZOrder(5); }},
        {"colour",
         [&] {
             label_->setColor({1, 2, 3, 255});
         }},
        {"opacity", [&] { node_->setOpacity(128); }},
        {"text", [&] { label_->setString("two"); }},
        {"font size", [&] { label_->setFontSize(30); }},
        {"texture", [&] { image_->setImage("b.png"); }},
        {"bar fill", [&] { bar_->setPercent(50); }},
        {"scroll position",
         [&] {
             list_->setInnerContainerPosition({0, -100});
         }},
        {"layer background",
         [&] {
             layer_->setBackgroundColor(engine::Color4B{9, 9, 9, 255});
         }},
    };
    for (const Change& change : changes) {
        const std::size_t before = backend_.frameCount();
        change.make();
        // A second is far longer than one frame, so a change that keeps on drawing fails just as
        // one that never draws does.
        run(1.0f);
        EXPECT_EQ(backend_.frameCount() - before, 1u) << change.what;
    }
}

TEST_F(RedrawTest, SettingWhatIsAlreadyThereDrawsNoFrame) {
    // Values are written back as they were read, or repeat what SetUp gave, so the setters run but
    // the picture stays the same.
    node_->setPosition(node_->getPosition());
    node_->setContentSize(node_->getContentSize());
    node_->setVisible(true);
    label_->setString("one");
    label_->setColor(label_->getColor());
    image_->setImage("a.png");
    bar_->setPercent(10);
    list_->setInnerContainerPosition(list_->getInnerContainerPosition());
    run(1.0f);
    EXPECT_EQ(framesDrawn(), 0u);
}

TEST_F(RedrawTest, ManyChangesInOneFrameDrawOneFrame) {
    node_->setPosition(1, 1);
    label_->setString("three");
    image_->setImage("c.png");
    run(1.0f);
    EXPECT_EQ(framesDrawn(), 1u);
}

TEST_F(RedrawTest, ARunningActionDrawsEveryFrameUntilItEnds) {
    node_->runAction(engine::MoveTo::create(0.5f, engine::Vec2{300, 300}));
    run(0.5f);
    const std::size_t whileMoving = framesDrawn();
    // At 30 frames a second, half a second makes 15 frames; the bound of 14 leaves room for one at
    // the edge.
    EXPECT_GE(whileMoving, 14u);
    run(2.0f);
    // One late frame is allowed, as the final step may fall just after the half second when float
    // time steps are summed.
    EXPECT_LE(framesDrawn() - whileMoving, 1u);
}

TEST_F(RedrawTest, AnAutomaticScrollDrawsUntilItArrives) {
    // Unlike setInnerContainerPosition, which draws once, this moves the content over half a
    // second, so the bounds are those of the running action.
    list_->scrollToPosition({0, -300}, 0.5f);
    run(0.5f);
    EXPECT_GE(framesDrawn(), 14u);
    const std::size_t arrived = framesDrawn();
    run(2.0f);
    EXPECT_LE(framesDrawn() - arrived, 1u);
}

TEST_F(RedrawTest, APlayingSpinnerKeepsDrawingUntilItStopsOrHides) {
    engine::SkeletonNode* spinner = engine::SkeletonNode::create();
    spinner->getAnimationPlayer()->addAnimation("run", true);
    scene_->addChild(spinner);
    spinner->getAnimationPlayer()->play("run");
    run(1.0f);
    EXPECT_GE(framesDrawn(), 29u);

    spinner->setVisible(false);
    // Hiding is a change and draws a frame of its own; this short run lets it pass before the
    // count restarts.
    run(0.1f);
    frames0_ = backend_.frameCount();
    run(1.0f);
    EXPECT_EQ(framesDrawn(), 0u) << "a hidden spinner shows nothing new";

    spinner->setVisible(true);
    // Shown again, the spinner is drawn again, so it is stopped from a visible state and the zero
    // below cannot come from its being hidden.
    run(0.1f);
    spinner->getAnimationPlayer()->stop();
    run(0.1f);
    frames0_ = backend_.frameCount();
    run(1.0f);
    EXPECT_EQ(framesDrawn(), 0u) << "a stopped spinner";
}

TEST_F(RedrawTest, AFrameSizeChangeDrawsAFrame) {
    // No node is touched here; the new height of 1600 in place of 1280 is reason enough for one
    // frame.
    engine::Director::getInstance()->setFrameSize(engine::Size{720, 1600});
    run(0.5f);
    EXPECT_EQ(framesDrawn(), 1u);
}

}  // namespace
}  // namespace engine_render_test
