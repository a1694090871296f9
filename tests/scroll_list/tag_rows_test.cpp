#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/types.h"
#include "support/list_fixture.h"
#include "support/reference_rows.h"
#include "views/log_item.h"
#include "views/my_scroll_view.h"

namespace {

using engine::Size;
using engine::Vec2;
using scroll_list_test::ReferenceRows;

class TagRowsTest : public scroll_list_test::ListTest {
  protected:
    static void addRows(MyScrollView* list, int count, float height = 212) {
        const int first = static_cast<int>(list->getTagItems().size()) + 1;
        for (int row = first; row < first + count; ++row) {
            list->addItem(tagNumbered(row), Size{720, height}, false, true);
        }
    }
    static std::vector<int> shownRows(const MyScrollView* list) {
        std::vector<int> rows;
        const auto& items = list->getTagItems();
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (list->getRowNode(i)) {
                rows.push_back(items[i].tag.rowNumber);
            }
        }
        return rows;
    }
    // The list's nodes against the straightforward walk, row by row.
    static void expectSameAsReference(const MyScrollView* list, const ReferenceRows& reference) {
        const auto& items = list->getTagItems();
        ASSERT_EQ(items.size(), reference.nodeY().size());
        std::size_t withNode = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const LOGItem* node = list->getRowNode(i);
            ASSERT_EQ(node != nullptr, reference.nodeY()[i].has_value()) << "row " << i;
            if (node) {
                ++withNode;
                EXPECT_EQ(node->getPositionY(), *reference.nodeY()[i]) << "row " << i;
                EXPECT_EQ(node->getParent(), list->getInnerContainer());
            }
        }
        EXPECT_EQ(list->getLiveRowCount(), withNode);
        EXPECT_EQ(list->getChildrenCount(), list->getLiveRowCount());
    }
};

// Ten rows overflow the list: the content is their height, the newest are
// brought into view, and only the rows near the view have nodes.
TEST_F(TagRowsTest, TenRowsInAShortListShowTheNewestWithAFewNodes) {
    MyScrollView* list = addList(600);
    addRows(list, 10);
    EXPECT_EQ(list->getInnerContainerSize(), (Size{720, 2120}));
    EXPECT_TRUE(list->isAutoScrolling());
    run(0.6f);
    EXPECT_FALSE(list->isAutoScrolling());
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, 600 - 2120) << "the top is shown";
    // Row 10 is the top row, in full view; row 8 partly.
    EXPECT_EQ(shownRows(list), (std::vector<int>{8, 9, 10}));
    for (std::size_t i = 0; i < list->getTagItemCount(); ++i) {
        if (const LOGItem* node = list->getRowNode(i)) {
            const int rowNumber = list->getTagItems()[i].tag.rowNumber;
            const float centre = 212.0f * static_cast<float>(rowNumber - 1) + 106;
            EXPECT_EQ(node->getPosition(), (Vec2{360, centre}));
        }
    }
    // Scrolling through it never needs more than four nodes, nor fewer than three.
    for (float y = 600 - 2120; y <= 0; y += 25) {
        list->setInnerContainerPosition(Vec2{0, y});
        tick(1.0f / 30);
        EXPECT_GE(list->getLiveRowCount(), 3u) << y;
        EXPECT_LE(list->getLiveRowCount(), 4u) << y;
    }
    EXPECT_EQ(shownRows(list), (std::vector<int>{1, 2, 3})) << "at the bottom: the oldest rows";
}

// Rows that fit sit at the top of the list, the newest above the older.
TEST_F(TagRowsTest, RowsThatFitSitAtTheTop) {
    struct Case {
        int rows;
        float side;
    };
    for (const Case c : {Case{1, 0}, Case{2, 0}, Case{2, 10}}) {
        SCOPED_TRACE(c.rows);
        MyScrollView* list = addList(600, c.side);
        addRows(list, c.rows);
        run(0.6f);
        EXPECT_EQ(list->getInnerContainerSize(), (Size{720, 600}));
        EXPECT_EQ(list->getInnerContainerPosition(), (Vec2{0, 0}));
        ASSERT_EQ(list->getLiveRowCount(), static_cast<std::size_t>(c.rows));
        const std::size_t count = list->getTagItemCount();
        // The newest row's top is the list's top less the margin.
        EXPECT_FLOAT_EQ(list->getRowNode(count - 1)->getPositionY() + 106, 600 - c.side);
        for (std::size_t i = 1; i < count; ++i) {
            EXPECT_FLOAT_EQ(
                list->getRowNode(i)->getPositionY() - list->getRowNode(i - 1)->getPositionY(), 212);
        }
        list->removeFromParent();
    }
}

// At every frame of a scroll, the list gives nodes to exactly the rows the
// walk over every row would, at the same places: drags, jumps, margins,
// rows of other heights and a row count that does not fill the view.
TEST_F(TagRowsTest, FramesCreateAndRemoveTheSameRowsAsAWalkOverEveryRow) {
    struct Case {
        const char* name;
        std::vector<float> heights;
        float side;
        float step;
    };
    const std::vector<Case> cases = {
        {"ten rows", std::vector<float>(10, 212), 0, 37},
        {"margin", std::vector<float>(57, 212), 10, 53},
        {"rows that fit", std::vector<float>(2, 212), 0, 40},
        {"other heights", {212, 100, 300, 212, 50, 212, 400, 212, 212, 10, 212, 212}, 6, 31},
        {"big steps", std::vector<float>(40, 212), 0, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MyScrollView* list = addList(600, c.side);
        for (std::size_t i = 0; i < c.heights.size(); ++i) {
            list->addItem(tagNumbered(static_cast<int>(i) + 1), Size{720, c.heights[i]}, false,
                          false);
        }
        ReferenceRows reference;
        reference.reset(*list);
        // The slide to the top, then down to the bottom, back up, and a jump.
        auto frame = [&] {
            tick(1.0f / 30);
            reference.frame(*list);
            expectSameAsReference(list, reference);
        };
        for (int i = 0; i < 20; ++i) {
            frame();
        }
        const float top = std::min(0.0f, 600 - list->getInnerContainerSize().height);
        for (float y = top; y <= 0; y += c.step) {
            list->setInnerContainerPosition(Vec2{0, y});
            frame();
        }
        for (float y = 0; y >= top - 150; y -= c.step) {  // beyond the top, as a bounce would
            list->setInnerContainerPosition(Vec2{0, y});
            frame();
        }
        list->setInnerContainerPosition(Vec2{0, 0});
        frame();
        list->setInnerContainerPosition(Vec2{0, top});
        frame();
        // Onto each edge from either side and back.
        for (const float edge : ReferenceRows::edgePositions(*list)) {
            for (const float y : {edge + 1, edge, edge - 1, edge}) {
                list->setInnerContainerPosition(Vec2{0, y});
                frame();
            }
        }
        list->removeFromParent();
    }
}

// Adding a batch leaves the list exactly as adding the rows one by one:
// container position, size, scroll target and the rows shown during it.
TEST_F(TagRowsTest, ABatchEndsAsAddingOneByOne) {
    struct Case {
        const char* name;
        int before;        // rows already there
        float scrolledTo;  // where the old rows were left (1 = not moved)
        int added;
    };
    const Case cases[] = {
        {"empty list, batch fits", 0, 1, 2},
        {"empty list, batch overflows", 0, 1, 25},
        {"after rows, shown at the bottom", 6, 0, 9},
        {"after rows, scrolled to the middle", 20, -1500, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MyScrollView* oneByOne = addList(600, 4);
        MyScrollView* batch = addList(600, 4);
        std::vector<TagData> tags;
        for (int row = 1; row <= c.before + c.added; ++row) {
            tags.push_back(tagNumbered(row));
        }
        for (MyScrollView* list : {oneByOne, batch}) {
            list->addItems({tags.begin(), tags.begin() + c.before}, Size{720, 212}, false, true);
        }
        run(0.6f);
        if (c.scrolledTo <= 0) {
            oneByOne->setInnerContainerPosition(Vec2{0, c.scrolledTo});
            batch->setInnerContainerPosition(Vec2{0, c.scrolledTo});
            tick(1.0f / 30);
        }
        for (auto tag = tags.begin() + c.before; tag != tags.end(); ++tag) {
            oneByOne->addItem(*tag, Size{720, 212}, false, true);
        }
        batch->addItems({tags.begin() + c.before, tags.end()}, Size{720, 212}, false, true);
        for (int frame = 0; frame < 20; ++frame) {
            EXPECT_EQ(batch->getInnerContainerSize(), oneByOne->getInnerContainerSize());
            EXPECT_EQ(batch->getInnerContainerPosition(), oneByOne->getInnerContainerPosition())
                << "frame " << frame;
            EXPECT_EQ(batch->isAutoScrolling(), oneByOne->isAutoScrolling());
            EXPECT_EQ(shownRows(batch), shownRows(oneByOne));
            tick(1.0f / 30);
        }
        EXPECT_FALSE(batch->isAutoScrolling());
        oneByOne->removeFromParent();
        batch->removeFromParent();
    }
}

// Rows removed (the pages' deletion) are summed again; rows added afterwards
// stack on what is left, and frames go on matching the walk over every row.
TEST_F(TagRowsTest, LayoutFollowsRemovedRows) {
    MyScrollView* list = addList(600);
    addRows(list, 12);
    list->addItem(tagNumbered(13), Size{720, 500}, false, false);
    run(0.6f);
    for (std::size_t i = 0; i < list->getTagItemCount(); ++i) {
        const int n = list->getTagItems()[i].tag.rowNumber;
        list->setRowSelected(i, n % 3 == 0 || n == 13);
    }
    EXPECT_EQ(list->removeSelectedTagItems(), 5u);
    EXPECT_EQ(list->getChildrenCount(), 0u) << "no node outlives the removal";
    list->resetInnerS();
    EXPECT_EQ(list->getInnerContainerSize().height, 8 * 212);
    addRows(list, 1);
    EXPECT_EQ(list->getInnerContainerSize().height, 9 * 212);
    run(0.6f);
    ReferenceRows reference;
    reference.reset(*list);
    for (float y = 600 - 9 * 212; y <= 0; y += 60) {
        list->setInnerContainerPosition(Vec2{0, y});
        tick(1.0f / 30);
        reference.frame(*list);
        expectSameAsReference(list, reference);
    }

    list->clearTagItems();
    EXPECT_EQ(list->getChildrenCount(), 0u);
    EXPECT_EQ(list->getInnerContainerSize().height, 600);
    list->addItem(tagNumbered(1), Size{720, 500}, false, false);
    list->removeTagItemsIf([](const TagItem&) { return true; });
    addRows(list, 4);
    EXPECT_EQ(list->getInnerContainerSize().height, 4 * 212) << "the removed row is not counted";
}

// Nodes taken out of the list by other hands are noticed, never left dangling.
TEST_F(TagRowsTest, NodesRemovedElsewhereLeaveNoDanglingRow) {
    MyScrollView* list = addList(600);
    addRows(list, 10);
    run(0.6f);
    ASSERT_EQ(shownRows(list), (std::vector<int>{8, 9, 10}));

    // Detached from its parent directly: the row gets a fresh node next frame.
    LOGItem* top = list->getRowNode(9);
    top->removeFromParent();
    run(0.1f);
    ASSERT_NE(list->getRowNode(9), nullptr);
    EXPECT_NE(list->getRowNode(9)->getParent(), nullptr);

    // Through the list: the row forgets the node at once.
    LOGItem* middle = list->getRowNode(8);
    list->removeChild(middle);
    EXPECT_EQ(list->getRowNode(8), nullptr);
    EXPECT_EQ(list->getTagByNode(middle), nullptr);

    // All children at once: nothing points at a node that is gone.
    list->removeAllChildren();
    for (std::size_t i = 0; i < list->getTagItemCount(); ++i) {
        EXPECT_EQ(list->getRowNode(i), nullptr);
    }
    run(0.1f);
    ASSERT_EQ(shownRows(list).size(), 3u);
    EXPECT_EQ(list->getTagByNode(nullptr), nullptr);
    for (std::size_t i = 0; i < list->getTagItemCount(); ++i) {
        if (LOGItem* node = list->getRowNode(i)) {
            EXPECT_EQ(list->getTagByNode(node), &list->getTagItems()[i]);
        }
    }
}

// Rows get nodes only while the list is on the stage.
TEST_F(TagRowsTest, RowsAreShownOnlyOnTheStage) {
    MyScrollView* list = MyScrollView::create();
    list->retain();
    list->setContentSize(Size{720, 600});
    list->addItem(tagNumbered(1), Size{720, 212}, false, false);
    run(0.2f);
    EXPECT_EQ(list->getLiveRowCount(), 0u);
    scene_->addChild(list);
    tick(1.0f / 30);
    EXPECT_EQ(list->getLiveRowCount(), 1u);
    list->removeFromParentAndCleanup(false);
    list->removeAllChildren();
    run(0.2f);
    EXPECT_EQ(list->getLiveRowCount(), 0u);
    scene_->addChild(list);
    tick(1.0f / 30);
    EXPECT_EQ(list->getLiveRowCount(), 1u) << "entering again schedules the frames again";
    list->release();
}

}  // namespace
