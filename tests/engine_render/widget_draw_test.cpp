/*
 * Checks what widgets draw: which picture, in which colour, over which rectangle and in what
 * order. The tests put a widget into the fixture's running scene and call draw(), which clears the
 * recording and walks the scene again, then look up commands by picture, by text or by position in
 * the list. Where a test loops over cases, it empties the scene after each one, since both the
 * draw counts and only() rely on a single widget being there.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/render/recording_backend.h"
#include "engine/touch.h"
#include "engine/widgets/button.h"
#include "engine/widgets/edit_box.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/loading_bar.h"
#include "engine/widgets/text.h"
#include "support/render_fixture.h"

namespace {

using engine::Button;
using engine::Color4B;
using engine::DrawCommand;
using engine::Rect;
using engine::Size;
using engine::Vec2;

class WidgetDrawTest : public engine_render_test::RenderTest {};

TEST_F(WidgetDrawTest, AButtonShowsThePictureOfItsState) {
    struct Case {
        const char* name;
        bool enabled;
        bool bright;
        bool pressed;
        bool hasDimmed;
        bool hasDisabled;
        const char* image;
        bool darkened;
    };
    // Disabled comes first and never darkens, even without a picture of its own. A press beats the
    // dimmed picture, but the pressed one is then darkened to show the state. A dimmed button
    // looks for its own picture, then the disabled one, and falls back to the normal one darkened.
    const Case cases[] = {
        {"normal", true, true, false, true, true, "n.png", false},
        {"pressed", true, true, true, true, true, "p.png", false},
        {"disabled", false, true, false, true, true, "d.png", false},
        {"disabled without its picture", false, true, false, true, false, "n.png", false},
        {"dimmed", true, false, false, true, true, "dim.png", false},
        {"dimmed, shown by the disabled picture", true, false, false, false, true, "d.png", false},
        {"dimmed, no picture of its own", true, false, false, false, false, "n.png", true},
        {"dimmed and pressed", true, false, true, true, true, "p.png", true},
        {"disabled and dimmed", false, false, false, true, true, "d.png", false},
    };
    for (const Case& c : cases) {
        Button* button = Button::create("n.png", "p.png", c.hasDisabled ? "d.png" : "");
        if (c.hasDimmed) {
            button->setDimmedImage("dim.png");
        }
        button->setContentSize(Size{200, 100});
        button->setPosition(Vec2{360, 640});
        button->setColor(Color4B{200, 100, 50, 255});
        scene_->addChild(button);
        button->setEnabled(c.enabled);
        button->setBright(c.bright);
        if (c.pressed) {
            // The press goes through the dispatcher like a real touch, so the button must already
            // have its size, position and place in the scene; the touch lands on the button's
            // position.
            engine::TouchDispatcher::getInstance()->touchBegan(7, Vec2{360, 640});
        }
        draw();
        const DrawCommand& picture = only(c.image);
        // Darkening takes the colour channels to 60 percent and leaves alpha alone: 200, 100, 50
        // become 120, 60, 30.
        EXPECT_EQ(picture.color,
                  c.darkened ? (Color4B{120, 60, 30, 255}) : (Color4B{200, 100, 50, 255}))
            << c.name;
        EXPECT_EQ(backend_.drawCount(), 1u) << c.name << ": one picture, no title";
        // Ends the touch while the button is still in the scene, so that id 7 is free for the next
        // case. It also runs for cases that never pressed.
        engine::TouchDispatcher::getInstance()->touchCancelled(7);
        scene_->removeAllChildren();
    }
}

TEST_F(WidgetDrawTest, AButtonDrawsItsTitleCentredOverItsPicture) {
    Button* button = Button::create("n.png");
    button->setNineSlice(true);
    button->setCapInsets(engine::CapInsets{8, 9, 10, 11});
    button->setContentSize(Size{300, 100});
    // With the anchor in the corner, the title's world origin can be compared with plain offsets
    // inside the button.
    button->setAnchorPoint(Vec2{0, 0});
    button->setTitleText("OK");
    button->setTitleColor(Color4B{1, 2, 3, 255});
    scene_->addChild(button);
    draw();
    // Stops the test on a wrong count, because the lines below index the list. The picture comes
    // first and the title second, so the title lies on top.
    ASSERT_EQ(backend_.commands().size(), 2u);
    EXPECT_EQ(backend_.commands()[0].kind, DrawCommand::Kind::NineSlice);
    EXPECT_EQ(backend_.commands()[0].caps, (engine::CapInsets{8, 9, 10, 11}));
    const DrawCommand& title = backend_.commands()[1];
    EXPECT_EQ(title.text, "OK");
    EXPECT_EQ(title.color, (Color4B{1, 2, 3, 255}));
    // 20 x 20 in the middle of 300 x 100.
    EXPECT_EQ(title.world.origin, (Vec2{140, 40}));
}

TEST_F(WidgetDrawTest, ALoadingBarUncoversItsPictureByPercentFromEitherSide) {
    struct Case {
        float percent;
        engine::LoadingBar::Direction direction;
        Rect local;
        Rect source;
    };
    using D = engine::LoadingBar::Direction;
    // The local rectangle is in the bar's units, the source in fractions of the picture. At 25
    // percent of 200 the fill is 50 wide; from the right it starts at 150 and takes the picture
    // from 0.75 on. Both move together, so the picture is uncovered in place and not squeezed.
    const Case cases[] = {
        {25, D::LeftToRight, {{0, 0}, {50, 10}}, {{0, 0}, {0.25f, 1}}},
        {100, D::LeftToRight, {{0, 0}, {200, 10}}, {{0, 0}, {1, 1}}},
        {25, D::RightToLeft, {{150, 0}, {50, 10}}, {{0.75f, 0}, {0.25f, 1}}},
    };
    for (const Case& c : cases) {
        auto* bar = engine::LoadingBar::create("bar.png", c.percent);
        bar->setContentSize(Size{200, 10});
        bar->setDirection(c.direction);
        scene_->addChild(bar);
        draw();
        const DrawCommand& fill = only("bar.png");
        EXPECT_EQ(fill.local.origin, c.local.origin) << c.percent;
        EXPECT_EQ(fill.local.size, c.local.size) << c.percent;
        EXPECT_FLOAT_EQ(fill.source.origin.x, c.source.origin.x) << c.percent;
        EXPECT_FLOAT_EQ(fill.source.size.width, c.source.size.width) << c.percent;
        scene_->removeAllChildren();
    }
    auto* empty = engine::LoadingBar::create("bar.png", 0);
    empty->setContentSize(Size{200, 10});
    scene_->addChild(empty);
    EXPECT_EQ(draw().drawCount(), 0u) << "an empty bar draws nothing";
}

TEST_F(WidgetDrawTest, ALabelDrawsEachLineInItsColour) {
    auto* label = engine::Text::create("first\nsecond", "", 28);
    label->setColor(Color4B{40, 40, 40, 255});
    label->setAnchorPoint(Vec2{0, 0});
    label->setPosition(Vec2{100, 200});
    scene_->addChild(label);
    draw();
    // The whole label is one command even with two lines, and the ASSERT keeps front() from being
    // called on an empty result.
    ASSERT_EQ(backend_.withText("first\nsecond").size(), 1u);
    const DrawCommand& text = *backend_.withText("first\nsecond").front();
    EXPECT_EQ(text.color, (Color4B{40, 40, 40, 255}));
    EXPECT_EQ(text.fontSize, 28);
    // Six characters wide, two lines high, where the label is.
    EXPECT_EQ(text.world.origin, (Vec2{100, 200}));
    EXPECT_EQ(text.world.size, (Size{60, 40}));
}

TEST_F(WidgetDrawTest, AnEditBoxShowsItsPlaceholderPaleAndACaretWhileEditing) {
    auto* background = engine::ImageView::create("button.png", true);
    auto* box = engine::EditBox::create(Size{400, 80}, background);
    box->setPlaceHolder("number");
    box->setFontColor(Color4B{20, 20, 20, 255});
    scene_->addChild(box);
    draw();
    ASSERT_EQ(backend_.withText("number").size(), 1u);
    // Half of the font colour's alpha of 255, rounded down.
    EXPECT_EQ(backend_.withText("number").front()->color.a, 127);
    EXPECT_EQ(only("button.png").kind, DrawCommand::Kind::NineSlice);

    // Typing starts the editing by itself; the caret is drawn last, above the text, which is why
    // back() finds it.
    box->typeText("42");
    draw();
    EXPECT_TRUE(backend_.withText("number").empty());
    ASSERT_EQ(backend_.withText("42").size(), 1u);
    EXPECT_EQ(backend_.withText("42").front()->color.a, 255);
    EXPECT_EQ(backend_.commands().back().kind, DrawCommand::Kind::FillRect) << "the caret";
    box->endEditing();
    draw();
    EXPECT_NE(backend_.commands().back().kind, DrawCommand::Kind::FillRect);
}

}  // namespace
