#include <gtest/gtest.h>

#include <vector>

#include "engine/types.h"
#include "support/list_fixture.h"
#include "views/log_item.h"
#include "views/my_scroll_view.h"

namespace {

using engine::Size;
using engine::Vec2;

class KeepPlaceTest : public scroll_list_test::ListTest {
  protected:
    static void addRow(MyScrollView* list) {
        const int row = static_cast<int>(list->getTagItemCount()) + 1;
        list->addItem(tagNumbered(row), Size{720, 212}, false, true);
    }
    // Ten rows in a list 600 high, settled at the top.
    MyScrollView* settledList() {
        MyScrollView* list = addList(600);
        for (int i = 0; i < 10; ++i) {
            addRow(list);
        }
        run(0.6f);
        return list;
    }
    // Where the row shown at the given row number sits in the view, or -1.
    static float viewYOf(const MyScrollView* list, int rowNumber) {
        for (std::size_t i = 0; i < list->getTagItemCount(); ++i) {
            const LOGItem* node = list->getRowNode(i);
            if (node && list->getTagItems()[i].tag.rowNumber == rowNumber) {
                return list->getInnerContainerPosition().y + node->getPositionY();
            }
        }
        return -1;
    }
};

// Looking further down, a new row leaves every shown row where it is and
// counts as unseen; back at the top by hand, nothing is unseen any more.
TEST_F(KeepPlaceTest, ARowArrivingWhileTheUserLooksDownKeepsTheirPlace) {
    MyScrollView* list = settledList();
    std::vector<int> told;
    list->setUnseenRowsBack([&told](int count) { told.push_back(count); });
    list->setInnerContainerPosition(Vec2{0, -600});  // rows 3 to 6 or so
    tick(1.0f / 30);
    const float before = viewYOf(list, 4);
    ASSERT_GT(before, 0);

    addRow(list);
    addRow(list);
    tick(1.0f / 30);
    EXPECT_FALSE(list->isAutoScrolling());
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, -600);
    EXPECT_FLOAT_EQ(viewYOf(list, 4), before) << "the row under the user's eyes stays";
    EXPECT_EQ(list->getUnseenRowCount(), 2);
    EXPECT_EQ(told, (std::vector<int>{1, 2}));

    // Scrolled back up by hand, as far as one row below the top.
    const float top = 600 - list->getInnerContainerSize().height;
    list->setInnerContainerPosition(Vec2{0, top + 200});
    tick(1.0f / 30);
    EXPECT_EQ(list->getUnseenRowCount(), 0);
    EXPECT_EQ(told.back(), 0);
}

// At the top, or within one row of it, the newest row is brought into
// view as before; further down, it is not. The edge is one row.
TEST_F(KeepPlaceTest, OnlyAListAtItsTopFollowsTheNewestRow) {
    struct Case {
        float belowTop;
        bool follows;
    };
    for (const Case c : {Case{0, true}, Case{212, true}, Case{214, false}, Case{900, false}}) {
        SCOPED_TRACE(c.belowTop);
        MyScrollView* list = settledList();
        const float top = 600 - list->getInnerContainerSize().height;
        list->setInnerContainerPosition(Vec2{0, top + c.belowTop});
        tick(1.0f / 30);
        addRow(list);
        run(0.6f);
        const float newTop = 600 - list->getInnerContainerSize().height;
        if (c.follows) {
            EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, newTop);
            EXPECT_GT(viewYOf(list, 11), 0) << "the new row is in view";
            EXPECT_EQ(list->getUnseenRowCount(), 0);
        } else {
            EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, top + c.belowTop);
            EXPECT_EQ(viewYOf(list, 11), -1) << "the new row waits above";
            EXPECT_EQ(list->getUnseenRowCount(), 1);
        }
        list->removeFromParent();
    }
}

// The pill's way back: a scroll to the top that counts the rows as seen and
// is not mistaken for the user's place while it runs.
TEST_F(KeepPlaceTest, ScrollToTopShowsTheNewestAndClearsTheCount) {
    MyScrollView* list = settledList();
    list->setInnerContainerPosition(Vec2{0, -300});
    tick(1.0f / 30);
    addRow(list);
    ASSERT_EQ(list->getUnseenRowCount(), 1);
    list->scrollToTop();
    EXPECT_EQ(list->getUnseenRowCount(), 0);
    tick(0.1f);
    addRow(list);  // arrives while the scroll runs: it follows
    run(0.6f);
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y,
                    600 - list->getInnerContainerSize().height);
    EXPECT_EQ(list->getUnseenRowCount(), 0);
    EXPECT_GT(viewYOf(list, 12), 0);
}

// A row added on its own carries the new mark for a moment, also when its
// node is made later; rows added in a batch do not.
TEST_F(KeepPlaceTest, ALiveRowIsMarkedBriefly) {
    MyScrollView* list = addList(600);
    list->addItems({tagNumbered(1), tagNumbered(2)}, Size{720, 212}, false, true);
    addRow(list);
    tick(1.0f / 30);
    ASSERT_TRUE(list->getRowNode(2) && list->getRowNode(0));
    EXPECT_TRUE(list->getRowNode(2)->isMarkedNew());
    EXPECT_FALSE(list->getRowNode(0)->isMarkedNew());
    EXPECT_TRUE(list->isRowMarkedNew(2));

    run(MyScrollView::kNewRowMarkTime + 0.1f);
    EXPECT_FALSE(list->getRowNode(2)->isMarkedNew());
    EXPECT_FALSE(list->isRowMarkedNew(2));
}

}  // namespace
