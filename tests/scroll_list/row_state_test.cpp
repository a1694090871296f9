// What a tag row has beside its record (height, tick, selection mode) is
// kept by the list for all its rows; these follow it through every change
// that moves rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <set>
#include <span>
#include <vector>

#include "engine/types.h"
#include "support/list_fixture.h"
#include "views/log_item.h"
#include "views/my_scroll_view.h"

namespace {

using engine::Size;
using engine::Vec2;

class RowStateTest : public scroll_list_test::ListTest {
  protected:
    static std::vector<TagData> numbered(int first, int last) {
        std::vector<TagData> tags;
        for (int n = first; n <= last; ++n) {
            tags.push_back(tagNumbered(n));
        }
        return tags;
    }
    static int numberAt(const MyScrollView* list, std::size_t index) {
        return list->getTagItems()[index].tag.rowNumber;
    }
    static std::set<int> tickedNumbers(const MyScrollView* list) {
        std::set<int> numbers;
        for (std::size_t i = 0; i < list->getTagItemCount(); ++i) {
            if (list->isRowSelected(i)) {
                numbers.insert(numberAt(list, i));
            }
        }
        return numbers;
    }
    // The list's heights, its content and the place of every row node
    // against the heights the rows were added with.
    static void expectLaidOut(MyScrollView* list, float (*heightOf)(int number)) {
        list->stopAutoScroll();
        double total = 0;
        for (std::size_t i = 0; i < list->getTagItemCount(); ++i) {
            ASSERT_EQ(list->getRowHeight(i), heightOf(numberAt(list, i))) << "row " << i;
            total += heightOf(numberAt(list, i));
        }
        EXPECT_FLOAT_EQ(list->getInnerContainerSize().height,
                        std::max(static_cast<float>(total), list->getContentSize().height));
        // From the bottom of the content to its top: every node sits on the
        // rows below it.
        const float contentHeight = list->getInnerContainerSize().height;
        const float bottom = static_cast<float>(total) < contentHeight
                                 ? contentHeight - static_cast<float>(total)
                                 : 0.0f;
        const float top = list->getContentSize().height - contentHeight;
        for (int step = 0; step <= 8; ++step) {
            list->setInnerContainerPosition(Vec2{0, top * static_cast<float>(step) / 8});
            tick(1.0f / 30);
            float below = 0;
            for (std::size_t i = 0; i < list->getTagItemCount(); ++i) {
                const float h = heightOf(numberAt(list, i));
                if (const LOGItem* node = list->getRowNode(i)) {
                    EXPECT_FLOAT_EQ(node->getPositionY(), bottom + below + h / 2) << "row " << i;
                    EXPECT_EQ(node->getTagData().rowNumber, numberAt(list, i));
                }
                below += h;
            }
        }
    }
    // Every node in view shows its row's tick and the list's selection mode.
    static void expectNodesShowTheirTicks(const MyScrollView* list) {
        std::size_t nodes = 0;
        for (std::size_t i = 0; i < list->getTagItemCount(); ++i) {
            if (const LOGItem* node = list->getRowNode(i)) {
                ++nodes;
                EXPECT_EQ(node->isSelected(), list->isRowSelected(i)) << "row " << i;
                const engine::Node* box = node->getChildByName("btnSelect");
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->isVisible(), list->getSelectionMode()) << "row " << i;
            }
        }
        EXPECT_GT(nodes, 0u);
    }
};

float allAt212(int /*number*/) {
    return 212;
}
float olderTaller(int number) {
    return number <= 100 ? 300.0f : 212.0f;
}
float olderOfTwoHeights(int number) {
    return number <= 50 ? 100.0f : 212.0f;
}
float newestOfTwoHeights(int number) {
    return number == 110 ? 500.0f : 212.0f;
}

// A long log's newest rows are shown first and ticked while the older ones
// are read; when those go below, the ticks stay on the same records (not
// on the same places), whatever the heights of either part.
TEST_F(RowStateTest, TicksStayOnTheirRowsWhenOlderRowsGoBelow) {
    struct Case {
        const char* name;
        float (*heightOf)(int number);
    };
    const Case cases[] = {
        {"one height", allAt212},
        {"older rows taller", olderTaller},
        {"older rows of two heights", olderOfTwoHeights},
        {"newest rows of two heights", newestOfTwoHeights},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MyScrollView* list = addList(600);
        // Records 101..120 are the newest; 1..100 come later, in batches.
        for (int n = 101; n <= 120; ++n) {
            list->addItems({tagNumbered(n)}, Size{720, c.heightOf(n)}, true, true);
        }
        list->beginOlderRows(100);
        run(0.6f);
        // The newest row ticked on its node, another through the list.
        LOGItem* newest = list->getRowNode(19);
        ASSERT_NE(newest, nullptr);
        newest->selectIt(true);
        list->setRowSelected(4, true);  // record 105
        ASSERT_EQ(tickedNumbers(list), (std::set<int>{105, 120}));
        for (int first = 1; first <= 100; first += 25) {
            std::vector<TagData> batch;
            for (int n = first; n < first + 25; ++n) {
                batch.push_back(tagNumbered(n));
            }
            // Rows of one height come in one batch, as the page reads them.
            std::span<const TagData> rest(batch);
            while (!rest.empty()) {
                std::size_t same = 1;
                while (same < rest.size() &&
                       c.heightOf(rest[same].rowNumber) == c.heightOf(rest[0].rowNumber)) {
                    ++same;
                }
                list->addOlderRows(rest.first(same), Size{720, c.heightOf(rest[0].rowNumber)}, true,
                                   true);
                rest = rest.subspan(same);
            }
        }
        list->showOlderRows();
        ASSERT_EQ(list->getTagItemCount(), 120u);
        for (std::size_t i = 0; i < 120; ++i) {
            ASSERT_EQ(numberAt(list, i), static_cast<int>(i) + 1);
        }
        EXPECT_EQ(tickedNumbers(list), (std::set<int>{105, 120}));
        EXPECT_EQ(list->getSelectedRowCount(), 2u);
        EXPECT_TRUE(list->getRowNode(119) != nullptr && list->getRowNode(119)->isSelected())
            << "the ticked row in view keeps its tick";
        expectNodesShowTheirTicks(list);
        expectLaidOut(list, c.heightOf);

        // A tick on an older row, and the ticked rows go: the rest close up.
        list->setRowSelected(0, true);
        EXPECT_EQ(list->removeSelectedTagItems(), 3u);
        EXPECT_EQ(list->getSelectedRowCount(), 0u);
        EXPECT_TRUE(tickedNumbers(list).empty());
        ASSERT_EQ(list->getTagItemCount(), 117u);
        EXPECT_EQ(numberAt(list, 0), 2);
        EXPECT_EQ(numberAt(list, 103), 106);
        EXPECT_EQ(numberAt(list, 116), 119);
        list->resetInnerS();
        expectLaidOut(list, c.heightOf);
        list->removeFromParent();
    }
}

// Rows removed by a rule (not by their ticks) take their ticks and heights
// with them; the ticks of the rows left stay on those rows, also for rows
// added after the last tick was set.
TEST_F(RowStateTest, RemovingRowsKeepsTheTicksAndHeightsOfTheRest) {
    const auto heightOf = [](int number) { return number % 5 == 0 ? 300.0f : 212.0f; };
    MyScrollView* list = addList(600);
    const auto addRows = [&](int first, int last) {
        for (int n = first; n <= last; ++n) {
            list->addItem(tagNumbered(n), Size{720, heightOf(n)}, true, false);
        }
    };
    addRows(1, 10);
    for (const int n : {2, 3, 8}) {
        list->setRowSelected(static_cast<std::size_t>(n - 1), true);
    }
    // Rows added after a tick was set have none kept yet.
    addRows(11, 20);
    list->setRowSelected(15, true);  // record 16
    addRows(21, 30);
    list->setRowSelected(11, true);  // record 12
    list->addItems(numbered(31, 40), Size{720, 212}, true, false);
    list->setRowSelected(2, false);
    list->setRowSelected(2, false);
    list->setRowSelected(30, false);
    list->setRowSelected(40, true);  // no such row
    ASSERT_EQ(list->getSelectedRowCount(), 4u);

    EXPECT_EQ(
        list->removeTagItemsIf([](const TagItem& item) { return item.tag.rowNumber % 4 == 0; }),
        10u);
    EXPECT_EQ(tickedNumbers(list), (std::set<int>{2}));
    EXPECT_EQ(list->getSelectedRowCount(), 1u);
    ASSERT_EQ(list->getTagItemCount(), 30u);
    for (std::size_t i = 0; i < list->getTagItemCount(); ++i) {
        const int n = numberAt(list, i);
        EXPECT_NE(n % 4, 0);
        EXPECT_EQ(list->getRowHeight(i), n <= 30 ? heightOf(n) : 212.0f) << "record " << n;
    }
    list->resetInnerS();
    run(0.6f);
    expectNodesShowTheirTicks(list);

    // Removing every row of the other height: one height again, and rows
    // added later lay out on it.
    list->removeTagItemsIf([](const TagItem& item) { return item.tag.rowNumber % 5 == 0; });
    list->addItem(tagNumbered(41), Size{720, 212}, true, false);
    expectLaidOut(list, allAt212);
    EXPECT_EQ(tickedNumbers(list), (std::set<int>{2}));
}

// The tick, the selection mode and the show-position belong to the rows,
// not to their nodes: a row remade after scrolling away shows them again,
// also for rows that had no node when they were set.
TEST_F(RowStateTest, ARowRemadeAfterScrollingAwayShowsTheListsState) {
    MyScrollView* list = addList(600);
    list->addItems(numbered(1, 40), Size{720, 212}, false, true);
    run(0.6f);
    list->setSelectionMode(true);
    list->setRowSelected(0, true);  // far below the view
    LOGItem* top = list->getRowNode(39);
    ASSERT_NE(top, nullptr);
    top->selectIt(true);
    EXPECT_TRUE(list->isRowSelected(39));

    list->setInnerContainerPosition(Vec2{0, 0});  // the bottom: record 1
    tick(1.0f / 30);
    EXPECT_EQ(list->getRowNode(39), nullptr);
    ASSERT_NE(list->getRowNode(0), nullptr);
    EXPECT_TRUE(list->getRowNode(0)->isSelected());
    EXPECT_FALSE(list->getRowNode(1)->isSelected());
    expectNodesShowTheirTicks(list);
    const engine::Node* gps = list->getRowNode(0)->getChildByName("Text_gps");
    ASSERT_NE(gps, nullptr);
    EXPECT_TRUE(gps->isVisible());

    list->setInnerContainerPosition(Vec2{0, 600 - 40 * 212});  // back to the top
    tick(1.0f / 30);
    ASSERT_NE(list->getRowNode(39), nullptr);
    EXPECT_NE(list->getRowNode(39), top);
    EXPECT_TRUE(list->getRowNode(39)->isSelected());
    EXPECT_FALSE(list->getRowNode(38)->isSelected());

    // Selection mode off: nodes made from then on show no select box.
    list->setSelectionMode(false);
    list->resetInnerS();
    run(0.6f);
    expectNodesShowTheirTicks(list);
    EXPECT_EQ(list->getSelectedRowCount(), 2u);
}

// Under an index only the shown rows are ticked by "all"; the index going
// leaves the ticks where they are.
TEST_F(RowStateTest, TickingTheShownRowsOfAnIndex) {
    MyScrollView* list = addList(600);
    list->addItems(numbered(1, 20), Size{720, 212}, true, true);
    list->setShownRows({1, 5, 6, 19});
    list->selectShownRows(true);
    EXPECT_EQ(tickedNumbers(list), (std::set<int>{2, 6, 7, 20}));
    EXPECT_EQ(list->getSelectedRowCount(), 4u);
    list->showAllRows();
    EXPECT_EQ(tickedNumbers(list), (std::set<int>{2, 6, 7, 20}));
    list->selectShownRows(true);
    EXPECT_EQ(list->getSelectedRowCount(), 20u);
    list->selectAllRows(false);
    EXPECT_TRUE(tickedNumbers(list).empty());
    EXPECT_EQ(list->getSelectedRowCount(), 0u);
    list->setRowSelected(7, true);
    list->clearTagItems();
    list->addItems(numbered(1, 10), Size{720, 212}, true, true);
    EXPECT_TRUE(tickedNumbers(list).empty()) << "a cleared list keeps no ticks";
    EXPECT_EQ(list->getSelectedRowCount(), 0u);
}

}  // namespace
