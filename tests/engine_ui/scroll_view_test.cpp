#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/layout/layout_loader.h"
#include "engine/touch.h"
#include "engine/widgets/button.h"
#include "engine/widgets/scroll_view.h"
#include "engine/widgets/text.h"
#include "support/scene_fixture.h"

namespace {

using engine::Button;
using engine::Node;
using engine::ScrollView;
using engine::Size;
using engine::TouchDispatcher;
using engine::Vec2;
using engine::Widget;

TouchDispatcher* touches() {
    return TouchDispatcher::getInstance();
}

// A 720 x 600 list at (0, 130) with 2000 units of content, showing its top.
class ScrollViewTest : public engine_ui_test::SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        list_ = ScrollView::create();
        list_->setContentSize(Size{720, 600});
        list_->setPosition(Vec2{0, 130});
        list_->setInnerContainerSize(Size{720, 2000});
        scene_->addChild(list_);
    }
    float innerY() const { return list_->getInnerContainerPosition().y; }
    // One finger down at (360, 400), moved by `dy` in steps of 10, kept down.
    void dragBy(float dy) {
        touches()->touchBegan(1, Vec2{360, 400});
        const float step = dy < 0 ? -10.0f : 10.0f;
        for (float moved = 0; moved != dy; moved += step) {
            touches()->touchMoved(1, Vec2{360, 400 + moved + step});
        }
    }

    ScrollView* list_ = nullptr;
};

TEST_F(ScrollViewTest, InnerContainerIsNeverSmallerThanTheView) {
    struct Case {
        Size requested;
        Size expected;
    };
    const Case cases[] = {
        {{0, 0}, {720, 600}},
        {{100, 300}, {720, 600}},
        {{720, 599}, {720, 600}},
        {{800, 2000}, {800, 2000}},
    };
    for (const Case& c : cases) {
        list_->setInnerContainerSize(c.requested);
        EXPECT_EQ(list_->getInnerContainerSize(), c.expected);
        // Within the limits: at most at the bottom, at least showing the top.
        EXPECT_LE(innerY(), 0);
        EXPECT_GE(innerY(), 600 - c.expected.height);
    }
    // The floor follows the view: shrink it and the small content shrinks too.
    list_->setInnerContainerSize(Size{0, 0});
    list_->setContentSize(Size{720, 400});
    EXPECT_EQ(list_->getInnerContainerSize(), (Size{720, 400}));
}

TEST_F(ScrollViewTest, ResizingKeepsTheTopOfTheContentInPlace) {
    EXPECT_FLOAT_EQ(innerY(), 600 - 2000) << "a new list shows its top";
    list_->setInnerContainerSize(Size{720, 3000});
    EXPECT_FLOAT_EQ(innerY(), 600 - 3000);
    list_->setInnerContainerPosition(Vec2{0, 0});  // at the bottom
    list_->setInnerContainerSize(Size{720, 1000});
    EXPECT_FLOAT_EQ(innerY(), 0) << "brought back within the limits";
}

TEST_F(ScrollViewTest, AutomaticScrollEndsExactlyAtItsDestinationInItsTime) {
    list_->scrollToPosition(Vec2{0, -700}, 0.5f);
    EXPECT_TRUE(list_->isAutoScrolling());
    float previous = innerY();
    float elapsed = 0;
    while (list_->isAutoScrolling()) {
        ASSERT_LT(elapsed, 0.5f);
        tick(0.07f);
        elapsed += 0.07f;
        EXPECT_GE(innerY(), previous) << "moves one way only";
        previous = innerY();
    }
    EXPECT_EQ(list_->getInnerContainerPosition(), (Vec2{0, -700}));
    tick(0.1f);
    EXPECT_EQ(list_->getInnerContainerPosition(), (Vec2{0, -700}));
}

TEST_F(ScrollViewTest, AutomaticScrollIsReplacedOrStopped) {
    list_->scrollToPosition(Vec2{0, -700}, 0.5f);
    tick(0.1f);
    list_->scrollToPosition(Vec2{0, 0}, 0.3f);
    run(0.4f);
    EXPECT_EQ(list_->getInnerContainerPosition(), (Vec2{0, 0}));

    list_->scrollToPosition(Vec2{0, -900}, 0.5f);
    tick(0.1f);
    list_->setInnerContainerPosition(Vec2{0, -50});
    EXPECT_FALSE(list_->isAutoScrolling());
    run(0.5f);
    EXPECT_EQ(list_->getInnerContainerPosition(), (Vec2{0, -50}));

    list_->scrollToPosition(Vec2{0, -300}, 0);
    EXPECT_FALSE(list_->isAutoScrolling());
    EXPECT_EQ(list_->getInnerContainerPosition(), (Vec2{0, -300}));
}

// A page detached with clean-up loses its timers; its list must not stay
// "auto scrolling" for ever.
TEST_F(ScrollViewTest, CleanUpFinishesAnAutomaticScroll) {
    engine::RefPtr<ScrollView> keep(list_);
    list_->scrollToPosition(Vec2{0, -700}, 0.5f);
    tick(0.1f);
    list_->removeFromParentAndCleanup(true);
    EXPECT_FALSE(list_->isAutoScrolling());
    EXPECT_EQ(list_->getInnerContainerPosition(), (Vec2{0, -700}));
}

TEST_F(ScrollViewTest, DragFollowsTheFingerWithinTheLimits) {
    list_->setInnerContainerPosition(Vec2{0, -700});
    dragBy(200);
    EXPECT_FLOAT_EQ(innerY(), -500);
    touches()->touchMoved(1, Vec2{360, 2000});
    EXPECT_FLOAT_EQ(innerY(), 0) << "stops at the bottom of the content";
    touches()->touchMoved(1, Vec2{360, -3000});
    EXPECT_FLOAT_EQ(innerY(), -1400) << "stops at its top";
    touches()->touchEnded(1, Vec2{360, -3000});
    EXPECT_FALSE(list_->isAutoScrolling());
}

TEST_F(ScrollViewTest, EveryMoveOfTheContentIsNoticedWhateverMovedIt) {
    std::vector<float> seen;
    list_->setScrollPositionListener(
        [&seen](ScrollView* view) { seen.push_back(view->getInnerContainerPosition().y); });
    dragBy(30);
    touches()->touchEnded(1, Vec2{360, 430});
    EXPECT_EQ(seen, (std::vector<float>{-1390, -1380, -1370})) << "each step of a drag";

    seen.clear();
    list_->scrollToPosition(Vec2{0, -700}, 0.5f);
    run(1.0f);
    ASSERT_GE(seen.size(), 10u) << "every frame of an automatic scroll";
    EXPECT_FLOAT_EQ(seen.back(), -700);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "moving one way only";

    seen.clear();
    list_->setInnerContainerPosition(Vec2{0, -700});
    EXPECT_TRUE(seen.empty()) << "placing it where it is moves nothing";
    list_->setInnerContainerPosition(Vec2{0, -100});
    list_->setInnerContainerSize(Size{720, 3000});  // keeps the top: the content moves
    EXPECT_EQ(seen, (std::vector<float>{-100, -1100}));

    list_->setScrollPositionListener(nullptr);
    list_->setInnerContainerPosition(Vec2{0, 0});
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(ScrollViewTest, AWheelScrollMovesAtOnceWithinTheLimitsAndStopsAnAutomaticScroll) {
    list_->setBounceEnabled(true);
    list_->scrollToPosition(Vec2{0, -700}, 0.5f);
    list_->scrollBy(100);
    EXPECT_FALSE(list_->isAutoScrolling());
    EXPECT_FLOAT_EQ(innerY(), -1300);
    list_->scrollBy(-500);
    EXPECT_FLOAT_EQ(innerY(), -1400) << "not past the top, bounce or not";
    list_->scrollBy(5000);
    EXPECT_FLOAT_EQ(innerY(), 0) << "not past the bottom";
}

TEST_F(ScrollViewTest, BounceLetsTheListBePulledAndScrollsBackOnRelease) {
    list_->setBounceEnabled(true);
    dragBy(-150);  // pulled down past the top
    EXPECT_FLOAT_EQ(innerY(), -1400 - 150);
    EXPECT_TRUE(list_->isDragging());
    EXPECT_FALSE(list_->isAutoScrolling());
    touches()->touchEnded(1, Vec2{360, 250});
    EXPECT_TRUE(list_->isAutoScrolling());
    run(ScrollView::kBounceBackTime + 0.05f);
    EXPECT_FALSE(list_->isAutoScrolling());
    EXPECT_FLOAT_EQ(innerY(), -1400);
}

// While a pulled list is held, emptying it must not snap it back: a page
// that refreshes on a pull sees the pull last until the finger lets go.
TEST_F(ScrollViewTest, HeldPullSurvivesAResize) {
    list_->setBounceEnabled(true);
    dragBy(-150);
    list_->setInnerContainerSize(Size{0, 0});
    const float top = innerY() + list_->getInnerContainerSize().height;
    EXPECT_FLOAT_EQ(top, 600 - 150);
    touches()->touchEnded(1, Vec2{360, 250});
    run(ScrollView::kBounceBackTime + 0.05f);
    EXPECT_FLOAT_EQ(innerY(), 0);
}

TEST_F(ScrollViewTest, TouchEventsReportTheMovedContent) {
    list_->setInnerContainerPosition(Vec2{0, -700});
    std::vector<std::pair<Widget::TouchEventType, float>> events;
    list_->addTouchEventListener(
        [&](Node*, Widget::TouchEventType type) { events.emplace_back(type, innerY()); });
    dragBy(20);
    touches()->touchEnded(1, Vec2{360, 420});
    dragBy(10);
    touches()->touchCancelled(1);
    using T = Widget::TouchEventType;
    const std::vector<std::pair<T, float>> expected = {
        {T::Began, -700}, {T::Moved, -690}, {T::Moved, -680},    {T::Ended, -680},
        {T::Began, -680}, {T::Moved, -670}, {T::Canceled, -670},
    };
    EXPECT_EQ(events, expected);
}

TEST_F(ScrollViewTest, TouchesOutsideTheViewAreNotItsOwn) {
    int began = 0;
    list_->addTouchEventListener([&](Node*, Widget::TouchEventType type) {
        began += type == Widget::TouchEventType::Began ? 1 : 0;
    });
    touches()->tapAt(Vec2{360, 100});
    touches()->tapAt(Vec2{360, 800});
    EXPECT_EQ(began, 0);
}

// Rows live in the inner container; a row's button that lets touches
// through leaves the drag to the list, and one scrolled out of the view
// cannot be clicked.
TEST_F(ScrollViewTest, RowsScrollWithTheContentAndAreClippedToTheView) {
    Button* row = Button::create();
    row->setContentSize(Size{720, 100});
    row->setPosition(Vec2{360, 1950});  // the top row
    row->setSwallowTouches(false);
    row->setName("row-1");
    list_->addChild(row);
    EXPECT_EQ(row->getParent(), list_->getInnerContainer());
    EXPECT_EQ(list_->getChildren(), (std::vector<Node*>{row}));
    EXPECT_EQ(list_->getChildByName("row-1"), row);

    int listEvents = 0;
    list_->addTouchEventListener([&](Node*, Widget::TouchEventType) { ++listEvents; });
    EXPECT_TRUE(touches()->clickWidget(row));
    EXPECT_EQ(listEvents, 2) << "the list heard began and ended too";

    list_->setInnerContainerPosition(Vec2{0, 0});  // the top row is far above the view
    EXPECT_FALSE(touches()->clickWidget(row));

    list_->removeAllChildren();
    EXPECT_EQ(list_->getChildrenCount(), 0u);
    EXPECT_EQ(list_->getInnerContainer()->getParent(), list_);
}

// Pages find a list by name and hold it as a Node pointer; lookups, walks
// and removals through that pointer must reach the rows, never the inner
// container.
TEST_F(ScrollViewTest, NodePointerReachesTheRowsNotTheInnerContainer) {
    Node* asNode = list_;
    struct Row {
        const char* name;
        int tag;
    };
    const Row rows[] = {{"Language", 1}, {"FAQ", 2}, {"WebLink", 3}, {"scannerSetting", 4}};
    for (const Row& r : rows) {
        Node* row = Node::create();
        row->setName(r.name);
        row->setTag(r.tag);
        engine::Text* label = engine::Text::create();
        label->setName(std::string(r.name) + "_label");
        row->addChild(label);
        asNode->addChild(row);
    }
    ASSERT_EQ(asNode->getChildrenCount(), 4u);
    EXPECT_EQ(asNode->getChildren(), list_->getChildren());
    EXPECT_EQ(asNode->getTreeChildren(), (std::vector<Node*>{list_->getInnerContainer()}));
    EXPECT_EQ(asNode->getChildByName("FAQ")->getTag(), 2);
    EXPECT_EQ(asNode->getChildByTag(3)->getName(), "WebLink");
    EXPECT_EQ(asNode->getChildByName(""), nullptr) << "the unnamed container is no child";

    // A depth-first walk through getChildren, as relabelling does, meets
    // every row and every label below it once.
    std::vector<std::string> walked;
    std::vector<Node*> pending{asNode};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        if (node != asNode)
            walked.push_back(node->getName());
        pending.insert(pending.end(), node->getChildren().rbegin(), node->getChildren().rend());
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"Language", "Language_label", "FAQ", "FAQ_label",
                                                "WebLink", "WebLink_label", "scannerSetting",
                                                "scannerSetting_label"}));

    asNode->removeChildByName("Language");
    asNode->removeChildByTag(3);
    asNode->removeChild(list_->getInnerContainer());  // refused: not a row
    std::vector<std::string> left;
    for (Node* row : asNode->getChildren())
        left.push_back(row->getName());
    EXPECT_EQ(left, (std::vector<std::string>{"FAQ", "scannerSetting"}));
    asNode->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(asNode->getChildrenCount(), 0u);
    EXPECT_EQ(list_->getInnerContainer()->getParent(), list_);
}

// Rules of nodes in a list place them in the inner container, and the pass
// after each tick re-applies them only when that container changes size.
TEST_F(ScrollViewTest, LayoutRulesInAListFollowTheInnerContainer) {
    Node* loaded = engine::LayoutLoader::getInstance()->createNodeFromText(R"({
        "class": "ScrollView", "size": [720, 600], "innerSize": [720, 2000],
        "children": [{"class": "Node", "name": "Header", "size": [720, 100],
                      "layout": {"top": 0}}]})");
    auto* list = dynamic_cast<ScrollView*>(loaded);
    ASSERT_NE(list, nullptr);
    scene_->addChild(list);
    Node* header = list->getChildByName("Header");
    ASSERT_NE(header, nullptr);
    EXPECT_FLOAT_EQ(header->getPositionY(), 1900) << "pinned to the content's top";

    header->setPositionY(500);  // code places it; no resize, so it stays
    tick(0.1f);
    EXPECT_FLOAT_EQ(header->getPositionY(), 500);

    list->setInnerContainerSize(Size{720, 3000});
    tick(0.1f);
    EXPECT_FLOAT_EQ(header->getPositionY(), 2900);
}

}  // namespace
