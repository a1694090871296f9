#include <gtest/gtest.h>

#include <vector>

#include "engine/actions.h"
#include "engine/node.h"
#include "engine/types.h"
#include "engine/widgets/button.h"
#include "engine/widgets/scroll_view.h"
#include "support/list_fixture.h"
#include "views/my_scroll_view.h"

namespace {

using engine::Node;
using engine::Size;
using engine::Vec2;

class NodeRowsTest : public scroll_list_test::ListTest {
  protected:
    static std::vector<Node*> addRows(MyScrollView* list, int count, float height) {
        std::vector<Node*> rows;
        for (int i = 0; i < count; ++i) {
            Node* row = Node::create();
            list->addItem(row, Size{720, height});
            rows.push_back(row);
        }
        return rows;
    }
};

// Newest on top: rows that fit stack from the bottom of the top part, the
// last one slides down into place, and nothing scrolls.
TEST_F(NodeRowsTest, BottomUpRowsThatFitPutTheNewestOnTop) {
    MyScrollView* list = addList(600);
    list->setOrder(1);
    const std::vector<Node*> rows = addRows(list, 3, 100);
    EXPECT_EQ(rows[2]->getPosition(), (Vec2{360, 650})) << "the new row starts a row higher";
    EXPECT_FALSE(list->isAutoScrolling());
    run(0.3f);
    EXPECT_EQ(rows[2]->getPosition(), (Vec2{360, 550}));
    EXPECT_EQ(rows[1]->getPosition(), (Vec2{360, 450}));
    EXPECT_EQ(rows[0]->getPosition(), (Vec2{360, 350}));
    EXPECT_EQ(list->getInnerContainerPosition(), (Vec2{0, 0}));
    EXPECT_FALSE(list->isAutoScrolling());
}

// Bottom up with more rows than fit: the list scrolls to the top, where the
// newest row is.
TEST_F(NodeRowsTest, BottomUpRowsThatOverflowScrollToTheTop) {
    MyScrollView* list = addList(600);
    list->setOrder(1);
    list->setUpDownSide(10);
    const std::vector<Node*> rows = addRows(list, 8, 100);
    EXPECT_EQ(list->getInnerContainerSize().height, 820);
    EXPECT_TRUE(list->isAutoScrolling());
    run(0.3f);
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, 600 - 820);
    EXPECT_EQ(rows[7]->getPosition(), (Vec2{360, 820 - 10 - 50}));
    EXPECT_EQ(rows[0]->getPosition(), (Vec2{360, 10 + 50}));
}

// First row on top: the newest row at the bottom; when the rows overflow,
// the view starts a row up and slides to the bottom in 0.3 s.
TEST_F(NodeRowsTest, TopDownRowsSlideToTheBottom) {
    MyScrollView* list = addList(600);
    std::vector<Node*> rows = addRows(list, 5, 100);
    run(0.3f);
    EXPECT_EQ(rows[0]->getPosition(), (Vec2{360, 550}));
    EXPECT_EQ(rows[4]->getPosition(), (Vec2{360, 150}));
    EXPECT_FALSE(list->isAutoScrolling()) << "rows that fit do not scroll";

    const std::vector<Node*> more = addRows(list, 3, 100);
    rows.insert(rows.end(), more.begin(), more.end());
    EXPECT_EQ(list->getInnerContainerSize().height, 800);
    EXPECT_EQ(list->getInnerContainerPosition(), (Vec2{0, -100}));
    EXPECT_TRUE(list->isAutoScrolling());
    run(0.15f);
    EXPECT_TRUE(list->isAutoScrolling());
    run(0.15f);
    EXPECT_FALSE(list->isAutoScrolling());
    EXPECT_EQ(list->getInnerContainerPosition(), (Vec2{0, 0})) << "the bottom is shown";
    EXPECT_EQ(rows[0]->getPosition(), (Vec2{360, 750}));
    EXPECT_EQ(rows[7]->getPosition(), (Vec2{360, 50}));
}

// One by one, rows are moved by their height only and keep what they run;
// otherwise their actions are stopped.
TEST_F(NodeRowsTest, OneByOneKeepsTheRowsActions) {
    for (const bool oneByOne : {true, false}) {
        SCOPED_TRACE(oneByOne);
        MyScrollView* list = addList(600);
        list->setIsOneByOne(oneByOne);
        Node* spinning = addRows(list, 1, 100)[0];
        run(0.3f);
        spinning->setPositionX(200);
        spinning->runAction(engine::RotateBy::create(5, 360));
        addRows(list, 1, 100);
        EXPECT_EQ(spinning->getNumberOfRunningActions(), oneByOne ? 1u : 0u);
        EXPECT_EQ(spinning->getPositionX(), oneByOne ? 200 : 360);
        EXPECT_EQ(spinning->getPositionY(), 550);
        list->removeFromParent();
    }
}

// Rows let drags through to the list; removing every child forgets the rows.
TEST_F(NodeRowsTest, RowsSwallowNoTouchAndGoWithTheChildren) {
    MyScrollView* list = addList(600);
    Node* row = Node::create();
    engine::Button* button = engine::Button::create();
    engine::Button* inner = engine::Button::create();
    button->addChild(inner);
    row->addChild(button);
    ASSERT_TRUE(inner->isSwallowTouches());
    list->addItem(row, Size{720, 300});
    EXPECT_FALSE(button->isSwallowTouches());
    EXPECT_FALSE(inner->isSwallowTouches());
    MyScrollView::setAllSwallowTouches(row, true);
    EXPECT_TRUE(inner->isSwallowTouches());

    addRows(list, 3, 300);
    list->removeAllChildren();
    EXPECT_TRUE(list->getScrollItems().empty());
    EXPECT_EQ(list->getChildrenCount(), 0u);
    EXPECT_EQ(list->getInnerContainerSize(), (Size{720, 600})) << "emptied, as high as the view";
    addRows(list, 1, 100);
    run(0.3f);
    EXPECT_EQ(list->getScrollItems().size(), 1u);
    EXPECT_EQ(list->getScrollItems()[0].node->getPositionY(), 550);
}

}  // namespace
