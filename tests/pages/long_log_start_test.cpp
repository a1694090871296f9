// A long stored log shows its newest rows at once and reads the older ones
// a batch a frame; the page answers touches meanwhile, and a live tag, a
// delete or the filter started then sees the whole log.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/layout_root.h"
#include "app/main_scene.h"
#include "engine/settings_store.h"
#include "engine/touch.h"
#include "engine/widgets/button.h"
#include "pages/log/log_field_tools.h"
#include "pages/log/log_layer.h"
#include "pages/log/log_tools_settings.h"
#include "pages/log/repeat_reads.h"
#include "pages/log/stored_log.h"
#include "pages/support/page_fixture.h"
#include "views/log_item.h"
#include "views/my_scroll_view.h"

namespace {

// The number goes into both the number bytes and recordNumber, so a test can tell after loading
// which stored record a row came from.
TagData storedTag(int number) {
    TagData tag;
    tag.tagType = 1;
    // The same value goes into all stored records, so the 1 to count that expectWholeLog checks
    // can only come from numbering done while the log loads.
    tag.rowNumber = 7;
    tag.year = 24;
    tag.month = 5;
    tag.day = 17;
    // High byte first: 12345 is stored as 48 and 57, since 48 * 256 + 57 = 12345. Two bytes hold
    // up to 65535, which covers the longest log here, 60000.
    tag.number[4] = static_cast<unsigned char>(number >> 8);
    tag.number[5] = static_cast<unsigned char>(number);
    tag.numberLength = 6;
    tag.temperature = 999.0f;
    tag.recordNumber = number;
    return tag;
}

class LongLogStart : public page_test::PageTest {
  protected:
    void TearDown() override {
        LOGLayer::getInstance()->listenForLiveTags();
        PageTest::TearDown();
    }

    // The page as start-up builds it over a stored log of `count` records.
    LOGLayer* startPage(int count) {
        // Oldest first, so record n sits at index n - 1, the order that the row checks rely on.
        std::vector<TagData> tags;
        for (int n = 1; n <= count; ++n) {
            tags.push_back(storedTag(n));
        }
        return startPage(tags);
    }
    // The log must be in the settings store before the layout is loaded, because the page takes
    // its rows from there. Returns null when the layout gives no page, so callers check the result
    // before using it.
    LOGLayer* startPage(const std::vector<TagData>& tags) {
        std::vector<unsigned char> bytes(tags.size() * sizeof(TagData));
        // An empty vector may give a null data pointer, which memcpy must not receive even for
        // zero bytes.
        if (!tags.empty()) {
            std::memcpy(bytes.data(), tags.data(), bytes.size());
        }
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(engine::SettingsStore::getInstance()->setDataForKey(
            stored_log::kKey, bytes.data(), bytes.size()));
        auto* page = loadLayoutRoot<LOGLayer>(LOGLayer::kLayoutFile);
        if (page != nullptr) {
            mainScene()->replaceLayer(page);
        }
        return page;
    }
    // A fatal failure in here leaves only this helper; the calling test goes on with its next
    // line.
    static void expectWholeLog(const LOGLayer* page, int count) {
        const auto rows = page->getList()->getTagItems();
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(count));
        for (int n = 1; n <= count; ++n) {
            const TagData& tag = rows[static_cast<std::size_t>(n - 1)].tag;
            ASSERT_EQ(tag.rowNumber, n);
            ASSERT_EQ(tag.recordNumber, n);
        }
    }
    // The highest row shown on screen.
    static int topShownRow(const MyScrollView* list) {
        // Children that are not rows are skipped by the cast. Y grows upwards, so the largest Y is
        // the top row. With no row shown the result is 0, which matches no row because numbering
        // starts at 1.
        const LOGItem* top = nullptr;
        for (engine::Node* node : list->getChildren()) {
            auto* row = dynamic_cast<LOGItem*>(node);
            if (row != nullptr && (top == nullptr || row->getPositionY() > top->getPositionY())) {
                top = row;
            }
        }
        return top != nullptr ? top->getTagData().rowNumber : 0;
    }
};

TEST_F(LongLogStart, TheNewestRowsShowFirstAndTheRestFollowsInOrder) {
    constexpr int kCount = 20000;
    LOGLayer* page = startPage(kCount);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isLoadingOlderRows());
    // The first frame only shows the newest rows; reading older ones starts with the second, so
    // the two ticks are checked separately.
    tick(1.0f / 30.0f);
    EXPECT_EQ(topShownRow(page->getList()), kCount) << "the newest row on top at once";
    EXPECT_LT(page->getList()->getTagItemCount(), static_cast<std::size_t>(kCount));
    EXPECT_EQ(page->getList()->getOlderRowCount(), 0u) << "the first frame reads no more rows";
    ASSERT_NE(page->getFieldTools(), nullptr);
    // Kept for comparison after the next frame, when the counted repeats must have grown.
    const std::size_t repeatBytes = page->getFieldTools()->repeats().bytesUsed();
    // The bound is four bytes a record, 80000 bytes for this log.
    EXPECT_LT(repeatBytes, kCount * 4u) << "nor takes room for every record";
    tick(1.0f / 30.0f);
    EXPECT_GT(page->getList()->getOlderRowCount(), 0u) << "the next one does";
    EXPECT_GT(page->getFieldTools()->repeats().bytesUsed(), repeatBytes);

    // The load needs no input to finish, only frames.
    run(1.0f);
    EXPECT_FALSE(page->isLoadingOlderRows());
    expectWholeLog(page, kCount);
    EXPECT_EQ(page->getNextRowNumber(), kCount + 1);
    tick(1.0f / 30.0f);
    EXPECT_EQ(topShownRow(page->getList()), kCount) << "the view stayed on the newest rows";
}

TEST_F(LongLogStart, TheListScrollsWhileTheRestArrivesAndALiveTagWaitsForIt) {
    // Long enough that rows are still missing after the two ticks here and the third one that
    // follows the touch.
    constexpr int kCount = 60000;
    LOGLayer* page = startPage(kCount);
    ASSERT_NE(page, nullptr);
    tick(1.0f / 30.0f);
    tick(1.0f / 30.0f);
    ASSERT_TRUE(page->isLoadingOlderRows());
    MyScrollView* list = page->getList();
    const float before = list->getInnerContainerPosition().y;
    const engine::Vec2 at = list->convertToWorldSpace(engine::Vec2{360, 300});
    engine::TouchDispatcher* touches = engine::TouchDispatcher::getInstance();
    touches->touchBegan(0, at);
    // Five moves of 40 each end 200 above the start, the same point where the touch is lifted.
    for (int i = 1; i <= 5; ++i) {
        touches->touchMoved(0, engine::Vec2{at.x, at.y + 40.0f * static_cast<float>(i)});
    }
    touches->touchEnded(0, engine::Vec2{at.x, at.y + 200});
    tick(1.0f / 30.0f);
    EXPECT_NE(list->getInnerContainerPosition().y, before) << "a touch moves the list";
    EXPECT_TRUE(page->isLoadingOlderRows()) << "while the older rows still arrive";

    // No frame runs between this read and the checks, so the rest of the log must be taken in at
    // once. Otherwise the new row could not get number 60001 behind all the stored ones.
    readLive(record(3, 4, 4242));
    EXPECT_FALSE(page->isLoadingOlderRows());
    ASSERT_EQ(list->getTagItemCount(), static_cast<std::size_t>(kCount + 1));
    EXPECT_EQ(list->getTagItems().back().tag.rowNumber, kCount + 1);
    EXPECT_EQ(stored_log::storedCount(), static_cast<std::size_t>(kCount + 1));
    std::vector<unsigned char> bytes =
        engine::SettingsStore::getInstance()->getDataForKey(stored_log::kKey);
    // The store grows by exactly one record, placed after the old ones at byte offset kCount *
    // sizeof(TagData). It is compared byte for byte with the list's last row.
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(kCount + 1) * sizeof(TagData));
    EXPECT_EQ(std::memcmp(bytes.data() + kCount * sizeof(TagData), &list->getTagItems().back().tag,
                          sizeof(TagData)),
              0);
}

TEST_F(LongLogStart, SelectAllStartedWhileLoadingSelectsEveryRow) {
    constexpr int kCount = 30000;
    LOGLayer* page = startPage(kCount);
    ASSERT_NE(page, nullptr);
    tick(1.0f / 30.0f);
    ASSERT_TRUE(page->isLoadingOlderRows());
    engine::Node* top = page->getChildByName("TOP");
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(click(top->getChildByName("Btn_delete")));
    ASSERT_TRUE(click(top->getChildByName("Btn_All")));
    // Selecting everything needs every row present, so the load has been completed by now.
    EXPECT_FALSE(page->isLoadingOlderRows());
    const MyScrollView* list = page->getList();
    // Counted row by row, so that the list's own total is checked against an independent one.
    std::size_t selected = 0;
    for (std::size_t i = 0; i < list->getTagItemCount(); ++i) {
        selected += list->isRowSelected(i) ? 1 : 0;
    }
    EXPECT_EQ(selected, static_cast<std::size_t>(kCount));
    EXPECT_EQ(list->getSelectedRowCount(), selected);
    // With false the selection ends without removing anything, and the full log with its numbering
    // must still be there.
    page->deleteSelectItems(false);
    expectWholeLog(page, kCount);
}

// After the load, rows scrolled into view far below the first screen show
// their own records at their own places, and a row ticked there is still
// ticked after the list scrolled away and back.
TEST_F(LongLogStart, RowsFarBelowShowTheirOwnRecordsAndKeepTheirTicks) {
    constexpr int kCount = 20000;
    constexpr int kMiddle = 12345;
    LOGLayer* page = startPage(kCount);
    ASSERT_NE(page, nullptr);
    run(1.0f);
    ASSERT_FALSE(page->isLoadingOlderRows());
    MyScrollView* list = page->getList();
    const float rowHeight = LOGItem::getSize().height;

    // Each shown row is its record, one row height above the one before it.
    const auto shownNodes = [list] {
        // Collected afresh on each call, because scrolling changes which rows have a node.
        std::vector<LOGItem*> rows;
        for (engine::Node* node : list->getChildren()) {
            if (auto* row = dynamic_cast<LOGItem*>(node)) {
                rows.push_back(row);
            }
        }
        return rows;
    };
    // Takes the lowest shown row as the base and measures the others from it: with lowest 1, row 4
    // must sit three row heights higher. The check for an empty result must come first, as front()
    // needs an element.
    const auto expectRowsInPlace = [&](int lowest) {
        const std::vector<LOGItem*> rows = shownNodes();
        ASSERT_FALSE(rows.empty());
        const LOGItem* bottom = rows.front();
        for (const LOGItem* row : rows) {
            if (row->getPositionY() < bottom->getPositionY()) {
                bottom = row;
            }
        }
        EXPECT_EQ(bottom->getTagData().rowNumber, lowest);
        for (const LOGItem* row : rows) {
            const int n = row->getTagData().rowNumber;
            EXPECT_EQ(row->getTagData().recordNumber, n);
            EXPECT_FLOAT_EQ(row->getPositionY() - bottom->getPositionY(),
                            static_cast<float>(n - lowest) * rowHeight)
                << "row " << n;
        }
    };

    // The bottom of the content: the oldest record lowest.
    list->stopAutoScroll();
    list->setInnerContainerPosition(engine::Vec2{0, 0});
    tick(1.0f / 30.0f);
    expectRowsInPlace(1);

    // A row in the middle, brought to the middle of the view.
    const auto showRow = [&](int n) {
        // Row n covers the heights from n - 1 to n above the side margin, so its centre is at n -
        // 0.5: 12344.5 row heights for row 12345. Half the view height minus that centre brings
        // the row to mid-view.
        const float centre = list->getUpDownSide() + (static_cast<float>(n) - 0.5f) * rowHeight;
        list->setInnerContainerPosition(
            engine::Vec2{0, list->getContentSize().height / 2 - centre});
        // The rows for the new position are looked up only after a frame has run.
        tick(1.0f / 30.0f);
        for (LOGItem* row : shownNodes()) {
            if (row->getTagData().rowNumber == n) {
                return row;
            }
        }
        // The cast gives both returns the same type, which the deduced return type of the lambda
        // requires.
        return static_cast<LOGItem*>(nullptr);
    };
    LOGItem* middle = showRow(kMiddle);
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(middle->getTagData().recordNumber, kMiddle);
    // Compares addresses, not contents: the node must lead to the list's own element.
    EXPECT_EQ(list->getTagByNode(middle), &list->getTagItems()[kMiddle - 1]);

    engine::Node* top = page->getChildByName("TOP");
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(click(top->getChildByName("Btn_delete")));
    ASSERT_TRUE(page->isSelecting());
    // Fetched again rather than reusing the pointer from before selection mode, since row nodes
    // can be replaced.
    middle = showRow(kMiddle);
    ASSERT_NE(middle, nullptr);
    ASSERT_TRUE(click(middle->getChildByName("btnSelect")));
    EXPECT_TRUE(list->isRowSelected(kMiddle - 1));
    EXPECT_EQ(page->selectedCount(), 1);

    // Away (the row loses its node) and back (a new one, still ticked).
    ASSERT_NE(showRow(kMiddle + 500), nullptr);
    EXPECT_EQ(list->getRowNode(kMiddle - 1), nullptr);
    LOGItem* again = showRow(kMiddle);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isSelected());
    EXPECT_EQ(list->getRowNode(kMiddle - 1), again);
    // The neighbour must not show the tick, so the tick belongs to the row and not to whichever
    // node displays it.
    EXPECT_FALSE(showRow(kMiddle + 1)->isSelected());
    EXPECT_EQ(page->selectedCount(), 1);
}

// A long log's marks are counted oldest first while it comes in, and are
// those of the whole log counted at once; a window changed meanwhile counts
// them again over every row.
TEST_F(LongLogStart, MarksOfALongLogAreThoseOfTheWholeLog) {
    constexpr int kCount = 20000;
    // 37 animals in turn, a read every 7 seconds: each is back after 259 s.
    std::vector<TagData> tags;
    for (int n = 1; n <= kCount; ++n) {
        TagData tag = storedTag(n % 37);
        // storedTag set this to n % 37, so the running number is put back.
        tag.recordNumber = n;
        // Seconds are split into day and time with carry: the last read, at 140000 s, falls on day
        // 2 at 14:53:20.
        const int seconds = n * 7;
        tag.day = 1 + seconds / 86400;
        tag.hour = seconds / 3600 % 24;
        tag.minute = seconds / 60 % 60;
        tag.second = seconds % 60;
        tags.push_back(tag);
    }
    for (const bool windowChangedMeanwhile : {false, true}) {
        SCOPED_TRACE(windowChangedMeanwhile ? "window changed while loading" : "one window");
        LogToolsSettings settings;
        settings.repeatMode = RepeatMode::Mark;
        settings.repeatWindow = RepeatWindow::OneHour;
        // Saved before the page starts, so that the first marks are already counted with this
        // window.
        ASSERT_TRUE(settings.save());
        LOGLayer* page = startPage(tags);
        ASSERT_NE(page, nullptr);
        tick(1.0f / 30.0f);
        // The second frame has read older rows, so a window change now meets marks that were
        // partly counted.
        tick(1.0f / 30.0f);
        ASSERT_TRUE(page->isLoadingOlderRows());
        if (windowChangedMeanwhile) {
            settings.repeatWindow = RepeatWindow::ThirtyMinutes;
            ASSERT_TRUE(settings.save());
            page->getFieldTools()->reloadSettings();
        }
        run(1.0f);
        ASSERT_FALSE(page->isLoadingOlderRows());

        const RepeatReads& repeats = page->getFieldTools()->repeats();
        // One read for each row, even after a recount, so no row was counted twice.
        EXPECT_EQ(repeats.reads(), static_cast<std::size_t>(kCount));
        EXPECT_EQ(repeats.animals(), 37u);
        // The reference uses the window in force at the end, which in the second pass is the
        // changed one. Rows must be added oldest first, since a mark depends on the reads before
        // it.
        RepeatMap whole(settings.repeatWindow);
        const auto rows = page->getList()->getTagItems();
        std::size_t repeated = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const ReadMark expected = whole.add(rows[i].tag);
            const ReadMark mark = repeats.markOf(i);
            ASSERT_EQ(mark.count, expected.count) << "row " << i;
            // The time of the first read is compared only for repeats.
            if (expected.isRepeat()) {
                ASSERT_EQ(mark.firstAt, expected.firstAt) << "row " << i;
                ++repeated;
            }
        }
        // Keeps the comparison from passing on a log with hardly any repeats. An animal returns
        // after 259 s, well within both windows.
        EXPECT_GT(repeated, static_cast<std::size_t>(kCount) / 2);
    }
}

}  // namespace
