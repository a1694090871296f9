/*
 * Feeds hand-made SDL events to an offscreen host and checks what reaches the engine's widgets:
 * mouse events as the touch of one finger, text and key events as typing in the box being edited.
 * Each test adds a widget to the fixture's scene, sends events at design points converted to
 * pixels, and reads the widget's state at once, without ticking the director. The director
 * outlives each test, so the fixture sets its scene and sizes and clears them afterwards.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "desktop/sdl/sdl_host.h"
#include "engine/director.h"
#include "engine/scene.h"
#include "engine/widgets/button.h"
#include "engine/widgets/edit_box.h"
#include "engine/widgets/scroll_view.h"

namespace {

using engine::Size;
using engine::Vec2;

// An offscreen 450 x 800 frame showing the 720 x 1280 design: 0.625 pixels
// per unit, y flipped.
class HostInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        desktop::HostOptions options;
        options.offscreen = true;
        options.size = Size{450, 800};
        ASSERT_TRUE(host_.open(options));
        engine::Director::getInstance()->setDesignResolutionSize(Size{720, 1280});
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
    }
    void TearDown() override {
        engine::Director::getInstance()->runWithScene(nullptr);
        engine::Director::getInstance()->tick(0);
        host_.close();
        // The director is shared with the other tests in the process, so this frame's sizes must
        // not stay behind.
        engine::Director::getInstance()->setDesignResolutionSize(Size{});
        engine::Director::getInstance()->setFrameSize(Size{720, 1280});
    }
    // The pixel of a design point.
    static int px(float x) { return static_cast<int>(x * 0.625f); }
    // SDL counts pixel rows from the top and the design counts units from the bottom. The point
    // (360, 300) becomes pixel (225, 612), with fractions cut off.
    static int py(float y) { return static_cast<int>((1280 - y) * 0.625f); }
    void mouse(Uint32 type, float x, float y) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = px(x);
            event.motion.y = py(y);
        } else {
            event.button.x = px(x);
            event.button.y = py(y);
        }
        host_.handleEvent(event);
    }

    desktop::SdlHost host_;
    engine::Scene* scene_ = nullptr;
};

TEST_F(HostInputTest, TheMouseIsOneFingerInDesignUnits) {
    auto* button = engine::Button::create();
    button->setContentSize(Size{200, 100});
    button->setPosition(Vec2{360, 300});
    int clicks = 0;
    button->addClickEventListener([&clicks](engine::Node*) { ++clicks; });
    scene_->addChild(button);

    mouse(SDL_MOUSEBUTTONDOWN, 360, 300);
    EXPECT_TRUE(button->isHighlighted());
    mouse(SDL_MOUSEBUTTONUP, 360, 300);
    EXPECT_EQ(clicks, 1);

    mouse(SDL_MOUSEBUTTONDOWN, 360, 900);  // above the button: not its touch
    mouse(SDL_MOUSEBUTTONUP, 360, 300);
    EXPECT_EQ(clicks, 1);

    mouse(SDL_MOUSEBUTTONDOWN, 360, 300);
    SDL_Event leave{};
    leave.type = SDL_WINDOWEVENT;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    host_.handleEvent(leave);
    EXPECT_FALSE(button->isHighlighted()) << "leaving the window cancels the touch";
    // The button comes up over the widget, but the touch was already cancelled, so no click may
    // follow.
    mouse(SDL_MOUSEBUTTONUP, 360, 300);
    EXPECT_EQ(clicks, 1);
}

TEST_F(HostInputTest, TypingGoesToTheEditBoxBeingEdited) {
    auto* box = engine::EditBox::create(Size{400, 100}, nullptr);
    box->setPosition(Vec2{360, 600});
    scene_->addChild(box);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "12");
    host_.handleEvent(text);
    EXPECT_EQ(box->getText(), "") << "no box is being edited";

    // A click on the box is what starts editing; the same text event is then accepted.
    mouse(SDL_MOUSEBUTTONDOWN, 360, 600);
    mouse(SDL_MOUSEBUTTONUP, 360, 600);
    ASSERT_TRUE(box->isEditing());
    host_.handleEvent(text);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_BACKSPACE;
    host_.handleEvent(key);
    host_.handleEvent(text);
    // "12" loses its last character to Backspace, and the second "12" is added to the "1" that is
    // left.
    EXPECT_EQ(box->getText(), "112");
    key.key.keysym.sym = SDLK_RETURN;
    host_.handleEvent(key);
    EXPECT_FALSE(box->isEditing()) << "Return is Done";
}

}  // namespace
