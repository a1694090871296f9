/*
 * Drives the touch dispatcher with finger positions and checks which listeners hear a touch and
 * which buttons click. A test builds a small tree under the running scene, then sends a tap, or a
 * press, move and release, through the shared dispatcher. Callbacks write to the fixture's log_
 * and clicks_, which the test compares with the expected order or count. Removing a node from the
 * scene ends its part in later touches, and some looped tests rely on that to keep cases apart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/touch.h"
#include "engine/widgets/button.h"
#include "support/scene_fixture.h"

namespace {

using engine::Button;
using engine::Node;
using engine::Size;
using engine::Touch;
using engine::TouchDispatcher;
using engine::TouchListener;
using engine::Vec2;

TouchDispatcher* touches() {
    return TouchDispatcher::getInstance();
}

class TouchTest : public engine_ui_test::SceneTest {
  protected:
    // A full-window node whose listener logs its name and claims every touch.
    Node* addListening(Node* parent, const std::string& name, int z, bool swallow) {
        Node* node = Node::create();
        node->setName(name);
        node->setContentSize(Size{720, 1280});
        parent->addChild(node, z);
        TouchListener* listener = TouchListener::create();
        listener->setSwallowTouches(swallow);
        // The name is copied into the closure, since the parameter is a reference that may be gone
        // when a touch arrives. Returning true claims the touch.
        listener->onTouchBegan = [this, name](Touch*) {
            log_.push_back(name);
            return true;
        };
        listener->onTouchEnded = [this, name](Touch*) { log_.push_back(name + " ended"); };
        touches()->addListener(listener, node);
        return node;
    }
    Button* addButton(Node* parent, const Vec2& centre) {
        Button* button = Button::create("b.png");
        button->setContentSize(Size{100, 50});
        button->setPosition(centre);
        button->addClickEventListener([this](Node*) { ++clicks_; });
        parent->addChild(button);
        return button;
    }

    std::vector<std::string> log_;
    int clicks_ = 0;
};

// Listeners are asked front to back in drawing order: higher z first, later
// siblings before earlier ones, children before their parent except those
// drawn behind it (negative z); hidden subtrees are never asked.
TEST_F(TouchTest, ListenersAreAskedFrontToBackInDrawingOrder) {
    // The scene's children are added with z 1, 3, 2, 5 and 4, so insertion alone cannot give the
    // expected order. The two rows share z 0, where row-2, added later, is asked first.
    Node* page = addListening(scene_, "page", 1, false);
    addListening(page, "behind-page", -1, false);
    addListening(page, "row-1", 0, false);
    Node* row2 = addListening(page, "row-2", 0, false);
    addListening(row2, "row-2-label", 0, false);
    addListening(scene_, "tab-bar", 3, false);
    addListening(scene_, "dialog", 2, false);
    addListening(scene_, "hidden", 5, false)->setVisible(false);
    Node* hiddenParent = addListening(scene_, "hidden-parent", 4, false);
    hiddenParent->setVisible(false);
    // The child is itself visible; what must silence it is its hidden parent.
    addListening(hiddenParent, "child-of-hidden", 0, false);

    touches()->tapAt(Vec2{360, 640});

    // The seven visible listeners claim the tap, and the began calls come before the ended ones,
    // so the first seven entries are the whole asking order.
    const std::vector<std::string> began(log_.begin(), log_.begin() + 7);
    EXPECT_EQ(began, (std::vector<std::string>{"tab-bar", "dialog", "row-2-label", "row-2", "row-1",
                                               "page", "behind-page"}));
    EXPECT_EQ(log_.size(), 14u);  // every claimant hears the end
}

TEST_F(TouchTest, SwallowingClaimantHidesTheTouchFromThoseBehind) {
    struct Case {
        const char* name;
        bool frontSwallows;
        bool frontClaims;
        bool backHears;
    };
    // Hiding the touch takes both swallowing and claiming: the third listener would swallow, but
    // it declines, so the touch goes on to the back.
    const Case cases[] = {
        {"swallowing claimant", true, true, false},
        {"claimant that lets through", false, true, true},
        {"swallowing listener that declines", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_.clear();
        Node* back = addListening(scene_, "back", 0, true);
        Node* front = Node::create();
        front->setContentSize(Size{720, 1280});
        scene_->addChild(front, 1);
        TouchListener* listener = TouchListener::create();
        listener->setSwallowTouches(c.frontSwallows);
        listener->onTouchBegan = [&](Touch*) {
            log_.push_back("front");
            return c.frontClaims;
        };
        touches()->addListener(listener, front);

        touches()->tapAt(Vec2{10, 10});

        const bool backHeard = std::find(log_.begin(), log_.end(), "back") != log_.end();
        EXPECT_EQ(backHeard, c.backHears);
        EXPECT_EQ(log_.front(), "front");
        // Without this, the first case's front node, which claims and swallows, would lie behind
        // the second case's front and take the tap before the new back node heard it.
        back->removeFromParent();
        front->removeFromParent();
    }
}

// Press and release must both be inside, while the path between them does not count. Sliding to
// (400, 900) and releasing at (240, 520) clicks; releasing at x 260, ten units past the right
// edge, does not.
TEST_F(TouchTest, ButtonClicksOnlyWhenReleasedInside) {
    struct Case {
        const char* name;
        Vec2 down;
        Vec2 via;
        Vec2 up;
        bool clicks;
    };
    // The button spans x 150..250, y 475..525.
    const Case cases[] = {
        {"tap inside", {200, 500}, {200, 500}, {200, 500}, true},
        {"slides out and back in", {200, 500}, {400, 900}, {240, 520}, true},
        {"released outside", {200, 500}, {200, 500}, {260, 500}, false},
        {"begins outside, ends inside", {300, 500}, {200, 500}, {200, 500}, false},
    };
    Button* button = addButton(scene_, Vec2{200, 500});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks_ = 0;
        touches()->touchBegan(7, c.down);
        touches()->touchMoved(7, c.via);
        touches()->touchEnded(7, c.up);
        EXPECT_EQ(clicks_, c.clicks ? 1 : 0);
        EXPECT_FALSE(button->isHighlighted());
    }
}

TEST_F(TouchTest, StatesDecideWhetherAButtonClicks) {
    Button* button = addButton(scene_, Vec2{200, 500});
    button->setBright(false);
    EXPECT_TRUE(touches()->clickWidget(button)) << "a dimmed button still clicks";
    button->setEnabled(false);
    EXPECT_FALSE(touches()->clickWidget(button));
    // Put back before the next state changes, so that the next refusal has a single cause. The
    // dimming may stay, as it blocks nothing.
    button->setEnabled(true);
    button->setVisible(false);
    EXPECT_FALSE(touches()->clickWidget(button));
    button->setVisible(true);
    button->setTouchEnabled(false);
    EXPECT_FALSE(touches()->clickWidget(button));
    button->setTouchEnabled(true);
    // Holds the button past its removal, since the scene's reference goes and the pointer is used
    // once more.
    engine::RefPtr<Button> keep(button);
    button->removeFromParent();
    EXPECT_FALSE(touches()->clickWidget(button)) << "not in the running scene";
    EXPECT_EQ(clicks_, 1);
}

TEST_F(TouchTest, ButtonsUnderASwallowingDialogDoNotClick) {
    Button* button = addButton(scene_, Vec2{200, 500});
    Node* dialog = addListening(scene_, "dialog", 2, true);
    // clickWidget sends its touch through the normal dispatch, so a dialog in front can take it
    // although the button itself is ready.
    EXPECT_FALSE(touches()->clickWidget(button));
    dialog->removeFromParent();
    EXPECT_TRUE(touches()->clickWidget(button));
}

TEST_F(TouchTest, ButtonThatLetsTouchesThroughShares) {
    // Page and button share z 0, and the button is added later, so it lies in front. The page's
    // own swallowing affects just what is behind it.
    addListening(scene_, "page", 0, true);
    Button* button = addButton(scene_, Vec2{200, 500});
    button->setSwallowTouches(false);
    EXPECT_TRUE(touches()->clickWidget(button));
    EXPECT_EQ(log_.front(), "page");
}

// A dialog's button that closes the dialog (from its click or from its
// touch-end event, which comes before the click) destroys both during the
// dispatch; nothing may touch them afterwards.
TEST_F(TouchTest, HandlerMayDestroyTheTouchedButtonsTree) {
    for (const bool fromTouchEvent : {false, true}) {
        SCOPED_TRACE(fromTouchEvent);
        Node* dialog = addListening(scene_, "dialog", 2, true);
        Button* close = addButton(dialog, Vec2{360, 640});
        // Captures a plain pointer, which keeps nothing alive; a counted one would hold the dialog
        // and defeat the test.
        auto closeDialog = [dialog] { dialog->removeFromParent(); };
        if (fromTouchEvent) {
            close->addTouchEventListener([closeDialog](Node*, engine::Widget::TouchEventType type) {
                if (type == engine::Widget::TouchEventType::Ended) {
                    closeDialog();
                }
            });
        } else {
            close->addClickEventListener([closeDialog](Node*) { closeDialog(); });
        }
        tick(0);  // nothing but the scene holds them now
        touches()->tapAt(Vec2{360, 640});
        EXPECT_EQ(scene_->getChildByName("dialog"), nullptr);
        // A second tap at the same spot sends the dispatcher through its listeners again once the
        // dialog is gone.
        touches()->tapAt(Vec2{360, 640});
    }
}

TEST_F(TouchTest, DestroyedListenerNodeMissesTheRestOfItsTouch) {
    Node* node = addListening(scene_, "node", 0, true);
    touches()->touchBegan(3, Vec2{5, 5});
    node->removeFromParent();
    // Drains the autorelease pool between press and release, so the node is really destroyed while
    // its touch is still open.
    tick(0);
    touches()->touchEnded(3, Vec2{5, 5});
    EXPECT_EQ(log_, (std::vector<std::string>{"node"}));
}

TEST_F(TouchTest, RemovedListenerHearsNothingMore) {
    Node* node = addListening(scene_, "node", 0, true);
    touches()->removeAllListenersFromNode(node);
    touches()->tapAt(Vec2{5, 5});
    EXPECT_TRUE(log_.empty());
}

}  // namespace
