#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/layout_root.h"
#include "app/main_scene.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/settings_store.h"
#include "engine/touch.h"
#include "engine/widgets/button.h"
#include "engine/widgets/text.h"
#include "link/frame_codec.h"
#include "pages/log/log_layer.h"
#include "pages/log/stored_log.h"
#include "pages/memory/memory_scene.h"
#include "pages/support/page_fixture.h"
#include "protocol/ble_receiver.h"
#include "text/language_csv_reader.h"
#include "views/log_item.h"
#include "views/my_scroll_view.h"
#include "views/new_rows_pill.h"
#include "views/warnning_view.h"

namespace {

using page_test::PageTest;

TagData storedTag(int number, int rowNumber = 77) {
    TagData tag;
    tag.tagType = 1;
    tag.rowNumber = rowNumber;
    tag.year = 24;
    tag.month = 5;
    tag.day = 17;
    tag.hour = 9;
    tag.minute = number % 60;
    tag.number[5] = static_cast<unsigned char>(number);
    tag.numberLength = 6;
    tag.temperatureUnit = 0;
    tag.temperature = 999.0f;
    tag.recordNumber = number;
    tag.longitude = 8.5;
    tag.latitude = 47.25;
    return tag;
}

std::vector<unsigned char> storedBytes() {
    return engine::SettingsStore::getInstance()->getDataForKey(stored_log::kKey);
}

void storeLog(const std::vector<unsigned char>& bytes) {
    ASSERT_TRUE(engine::SettingsStore::getInstance()->setDataForKey(stored_log::kKey, bytes.data(),
                                                                    bytes.size()));
}

std::vector<unsigned char> imageOf(const std::vector<TagData>& tags) {
    std::vector<unsigned char> bytes(tags.size() * sizeof(TagData));
    if (!tags.empty()) {
        std::memcpy(bytes.data(), tags.data(), bytes.size());
    }
    return bytes;
}

engine::Node* selectBox(LOGItem* row) {
    return row != nullptr ? row->getChildByName("btnSelect") : nullptr;
}

// The log page as the app builds it at start-up from what is stored now; it
// becomes the only page of the main scene. Tests that need the row taps'
// drag check use the app's own page instead (the rows ask it).
class LogPage : public PageTest {
  protected:
    void TearDown() override {
        // Live tags go to the app's own page again before a page made here goes.
        LOGLayer::getInstance()->listenForLiveTags();
        PageTest::TearDown();
    }

    LOGLayer* startPage(const std::vector<unsigned char>& stored) {
        storeLog(stored);
        return buildPage();
    }
    // The page built from whatever the store holds now.
    LOGLayer* buildPage() {
        auto* page = loadLayoutRoot<LOGLayer>(LOGLayer::kLayoutFile);
        EXPECT_NE(page, nullptr);
        if (page != nullptr) {
            mainScene()->replaceLayer(page);
        }
        tick(0);
        tick(0);
        return page;
    }

    static engine::Button* headerButton(LOGLayer* page, const char* name) {
        return dynamic_cast<engine::Button*>(child(page, std::string("TOP/") + name));
    }

    // The shown row of the given row number, or null.
    static LOGItem* shownRow(const MyScrollView* list, int rowNumber) {
        for (engine::Node* node : list->getChildren()) {
            auto* row = dynamic_cast<LOGItem*>(node);
            if (row != nullptr && row->getTagData().rowNumber == rowNumber) {
                return row;
            }
        }
        return nullptr;
    }
};

TEST_F(LogPage, FirstLiveTagIsRowOneAndStoredWhole) {
    LOGLayer* page = startPage({});
    ASSERT_NE(page, nullptr);
    const int memoryRows = memory()->getRowCount();
    readLive(record(1, 2, 4242));

    ASSERT_EQ(rowNumbers(page->getList()), std::vector<int>{1});
    const std::vector<unsigned char> stored = storedBytes();
    ASSERT_EQ(stored.size(), 120u);
    const TagData& shown = page->getList()->getTagItems()[0].tag;
    EXPECT_EQ(std::memcmp(stored.data(), &shown, 120), 0);
    EXPECT_EQ(charToString(shown.number, shown.numberLength), "000000004242");
    EXPECT_EQ(page->getNextRowNumber(), 2);
    // Passed on to the memory page, which adds it while the scanner stores reads.
    EXPECT_EQ(memory()->getRowCount(), memoryRows + 1);
}

TEST_F(LogPage, RestartWithThreeStoredRecordsNumbersThemAndAppendsTheNext) {
    const std::vector<unsigned char> before = imageOf({storedTag(1), storedTag(2), storedTag(3)});
    LOGLayer* page = startPage(before);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(rowNumbers(page->getList()), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(recordNumbers(page->getList()), (std::vector<int>{1, 2, 3}));
    // The newest stored record is on top.
    LOGItem* third = shownRow(page->getList(), 3);
    LOGItem* first = shownRow(page->getList(), 1);
    ASSERT_NE(third, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_GT(third->getPositionY(), first->getPositionY());

    readLive(record(4, 0, 99));
    EXPECT_EQ(rowNumbers(page->getList()), (std::vector<int>{1, 2, 3, 4}));
    const std::vector<unsigned char> after = storedBytes();
    ASSERT_EQ(after.size(), 480u);
    // Appended: the stored records stay byte for byte, their old row numbers too.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    TagData fourth;
    std::memcpy(&fourth, after.data() + 360, 120);
    EXPECT_EQ(fourth.rowNumber, 4);
    EXPECT_EQ(charToString(fourth.number, fourth.numberLength), "000000000099");
}

TEST_F(LogPage, StoredValueLoadsItsCompleteRecordsOnly) {
    struct Case {
        std::size_t bytes;
        std::vector<int> rows;
    };
    const std::vector<unsigned char> three = imageOf({storedTag(1), storedTag(2), storedTag(3)});
    const Case cases[] = {{0, {}}, {119, {}}, {120, {1}}, {250, {1, 2}}, {360, {1, 2, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " bytes");
        LOGLayer* page = startPage({three.begin(), three.begin() + static_cast<long>(c.bytes)});
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(rowNumbers(page->getList()), c.rows);
        EXPECT_EQ(page->getNextRowNumber(), static_cast<int>(c.rows.size()) + 1);
    }
}

TEST_F(LogPage, LiveTagAfterAPartialRecordStartsOnARecordBoundary) {
    // Two whole records and ten stray bytes: the new record replaces the
    // stray bytes, so it and every later one read back at their offsets.
    const std::vector<unsigned char> three = imageOf({storedTag(1), storedTag(2), storedTag(3)});
    const std::vector<unsigned char> before(three.begin(), three.begin() + 250);
    LOGLayer* page = startPage(before);
    ASSERT_NE(page, nullptr);
    readLive(record(4, 0, 99));

    const std::vector<unsigned char> after = storedBytes();
    ASSERT_EQ(after.size(), 360u);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 240, after.begin()));
    const std::vector<TagData> reread = stored_log::readAll();
    ASSERT_EQ(reread.size(), 3u);
    EXPECT_EQ(charToString(reread[2].number, reread[2].numberLength), "000000000099");
}

// The log's bytes go missing from the file while its size stays recorded.
void loseStoredBytes() {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(engine::SettingsStore::getInstance()->getPath().c_str(), &db),
              SQLITE_OK);
    const std::string remove =
        std::string("DELETE FROM chunks WHERE key = '") + stored_log::kKey + "'";
    EXPECT_EQ(sqlite3_exec(db, remove.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// The size the store records for the log, whether or not its bytes read.
std::size_t storedSize() {
    std::size_t size = 0;
    EXPECT_EQ(engine::SettingsStore::getInstance()->readDataSize(stored_log::kKey, size),
              engine::SettingsStore::ReadStatus::Found);
    return size;
}

// The page holds the whole log when the store finds its records gone: the
// append that meets the damage rebuilds the file, and the page stores its
// rows again, the new tag after them.
TEST_F(LogPage, RecordsLostUnderAPageThatHoldsThemAreStoredAgain) {
    LOGLayer* page = startPage(imageOf({storedTag(1), storedTag(2), storedTag(3)}));
    ASSERT_NE(page, nullptr);
    loseStoredBytes();

    readLive(record(4, 0, 99));
    run(0.1f);
    EXPECT_EQ(storedSize(), 480u);
    ASSERT_EQ(page->getList()->getTagItemCount(), 4u);
    std::vector<int> stored;
    for (const TagData& tag : stored_log::readAll()) {
        stored.push_back(tag.recordNumber);
    }
    EXPECT_EQ(stored, recordNumbers(page->getList()));
    EXPECT_TRUE(page->getUnsaved().empty());
    dismissDialogs();
}

// A store that cannot be opened or read (its folder gone): the page says
// the log cannot be read, and never writes over it.
TEST_F(LogPage, ALogThatCouldNotBeReadSaysSoAndIsNeverWrittenOver) {
    storeLog(imageOf({storedTag(1), storedTag(2), storedTag(3)}));
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string writable = files->getWritablePath();
    files->setWritablePath("/dev/null/");
    engine::SettingsStore::resetInstance();
    LOGLayer* page = buildPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isStoredLogUnreadable());
    EXPECT_TRUE(child(page, LOGLayer::kUnreadableNotice)->isVisible());
    EXPECT_FALSE(child(page, "Label_EmptyLog")->isVisible());
    EXPECT_EQ(dynamic_cast<engine::Text*>(child(page, LOGLayer::kUnreadableNotice))->getString(),
              text(LOGLayer::kUnreadableNotice));

    // A live tag shows; delete and export say why they do nothing.
    readLive(record(4, 0, 99));
    ASSERT_EQ(page->getList()->getTagItemCount(), 1u);
    // It cannot be stored: the user is told.
    EXPECT_EQ(messageText(), text("LogTagsNotSaved") + "\n" + text("LogReasonUnavailable"));
    EXPECT_EQ(page->getUnsaved().waitingCount(), 1u);
    dismissDialogs();
    ASSERT_TRUE(click(headerButton(page, "Btn_delete")));
    EXPECT_FALSE(page->isSelecting());
    EXPECT_EQ(messageText(), text(LOGLayer::kUnreadableNotice));
    dismissDialogs();
    EXPECT_FALSE(mainScene()->isWaiting);
    ASSERT_TRUE(click(headerButton(page, "Btn_send")));
    EXPECT_EQ(messageText(), text(LOGLayer::kUnreadableNotice));
    EXPECT_TRUE(shared.empty());
    dismissDialogs();

    // Saving the rows on screen (none of the three) writes nothing.
    page->saveDataWithScrollviewList(page->getList());
    run(0.5f);
    files->setWritablePath(writable);
    engine::SettingsStore::resetInstance();
    EXPECT_EQ(storedSize(), 360u);
}

TEST_F(LogPage, LogLongerThanTheStoresPiecesLoadsEveryRecordOnceInOrder) {
    // 1 200 records span three 64 KiB pieces of the store; records 547 and
    // 1 093 lie across the seams.
    std::vector<TagData> tags;
    for (int n = 1; n <= 1200; ++n) {
        tags.push_back(storedTag(n));
    }
    LOGLayer* page = startPage(imageOf(tags));
    ASSERT_NE(page, nullptr);
    std::vector<int> expected;
    for (int n = 1; n <= 1200; ++n) {
        expected.push_back(n);
    }
    EXPECT_EQ(rowNumbers(page->getList()), expected);
    EXPECT_EQ(recordNumbers(page->getList()), expected);
    EXPECT_EQ(page->getNextRowNumber(), 1201);
    for (const int n : {546, 547, 548, 1093}) {
        TagData shown = page->getList()->getTagItems()[static_cast<std::size_t>(n - 1)].tag;
        shown.rowNumber = tags[static_cast<std::size_t>(n - 1)].rowNumber;
        EXPECT_EQ(std::memcmp(&shown, &tags[static_cast<std::size_t>(n - 1)], sizeof(TagData)), 0)
            << "record " << n;
    }
}

TEST_F(LogPage, DeletingRowsTwoAndThreeOfFive) {
    LOGLayer* page =
        startPage(imageOf({storedTag(1), storedTag(2), storedTag(3), storedTag(4), storedTag(5)}));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->saveToCsvFile());
    const std::string exportFile = page->getSaveFile();
    ASSERT_TRUE(engine::FileUtils::getInstance()->isFileExist(exportFile));

    engine::Button* deleteButton = headerButton(page, "Btn_delete");
    ASSERT_TRUE(click(deleteButton));
    tick(0);
    ASSERT_TRUE(page->isSelecting());
    for (int row : {2, 3}) {
        ASSERT_TRUE(click(selectBox(shownRow(page->getList(), row)))) << row;
    }
    ASSERT_TRUE(click(deleteButton));
    EXPECT_FALSE(deleteButton->isEnabled());
    EXPECT_TRUE(mainScene()->isWaiting);
    auto* confirmation = page->getChildByName("WARNNING_action");
    ASSERT_NE(confirmation, nullptr);
    ASSERT_TRUE(click(confirmation->getChildByName("Btn_Delete")));

    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(exportFile));
    EXPECT_TRUE(busyShown());
    EXPECT_TRUE(deleteButton->isEnabled());
    EXPECT_TRUE(deleteButton->isBright());
    run(0.55f);
    EXPECT_FALSE(busyShown());
    EXPECT_EQ(messageText(), text("SetSuccess"));
    EXPECT_FALSE(page->isSelecting());
    EXPECT_EQ(rowNumbers(page->getList()), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(recordNumbers(page->getList()), (std::vector<int>{1, 4, 5}));
    // Stored a tenth of a second after the rows went.
    EXPECT_EQ(storedBytes().size(), 600u);
    run(0.15f);
    const std::vector<unsigned char> stored = storedBytes();
    ASSERT_EQ(stored.size(), 360u);
    const std::vector<TagData> kept = stored_log::recordsOf(stored);
    EXPECT_EQ(kept[0].recordNumber, 1);
    EXPECT_EQ(kept[1].recordNumber, 4);
    EXPECT_EQ(kept[2].recordNumber, 5);
    EXPECT_EQ(kept[1].rowNumber, 2);

    // Closing the message ends the busy state; the next tag is row 4.
    ASSERT_TRUE(click(openMessage()->getChildByName("Btn_Cancel")));
    EXPECT_FALSE(mainScene()->isWaiting);
    readLive(record(5, 0));
    EXPECT_EQ(rowNumbers(page->getList()), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(storedBytes().size(), 480u);
}

TEST_F(LogPage, DeleteTwiceWithoutASelectionOrCancellingLeavesEverything) {
    LOGLayer* page = startPage(imageOf({storedTag(1), storedTag(2)}));
    ASSERT_NE(page, nullptr);
    engine::Button* deleteButton = headerButton(page, "Btn_delete");
    engine::Button* allButton = headerButton(page, "Btn_All");
    EXPECT_FALSE(allButton->isVisible());

    ASSERT_TRUE(click(deleteButton));
    tick(0);
    EXPECT_TRUE(allButton->isVisible());
    EXPECT_FALSE(allButton->isBright());
    EXPECT_FALSE(deleteButton->isBright());
    EXPECT_TRUE(selectBox(shownRow(page->getList(), 1))->isVisible());

    ASSERT_TRUE(click(deleteButton));
    EXPECT_EQ(page->getChildByName("WARNNING_action"), nullptr);
    EXPECT_FALSE(mainScene()->isWaiting);
    EXPECT_TRUE(deleteButton->isBright());
    EXPECT_FALSE(allButton->isVisible());
    EXPECT_FALSE(selectBox(shownRow(page->getList(), 1))->isVisible());

    // Select one, then cancel the confirmation: nothing goes.
    ASSERT_TRUE(click(deleteButton));
    ASSERT_TRUE(click(selectBox(shownRow(page->getList(), 2))));
    ASSERT_TRUE(click(deleteButton));
    auto* confirmation = page->getChildByName("WARNNING_action");
    ASSERT_NE(confirmation, nullptr);
    ASSERT_TRUE(click(confirmation->getChildByName("Btn_Cancel")));
    EXPECT_FALSE(mainScene()->isWaiting);
    EXPECT_FALSE(page->isSelecting());
    EXPECT_TRUE(deleteButton->isEnabled());
    EXPECT_EQ(rowNumbers(page->getList()), (std::vector<int>{1, 2}));
    EXPECT_EQ(storedBytes().size(), 240u);
}

TEST_F(LogPage, SelectAllReachesRowsNotShownAndDeletesThem) {
    std::vector<TagData> twelve;
    for (int i = 1; i <= 12; ++i) {
        twelve.push_back(storedTag(i));
    }
    LOGLayer* page = startPage(imageOf(twelve));
    ASSERT_NE(page, nullptr);
    ASSERT_LT(page->getList()->getLiveRowCount(), 12u);
    engine::Button* allButton = headerButton(page, "Btn_All");

    ASSERT_TRUE(click(headerButton(page, "Btn_delete")));
    ASSERT_TRUE(click(allButton));
    EXPECT_TRUE(allButton->isBright());
    for (std::size_t i = 0; i < page->getList()->getTagItemCount(); ++i) {
        EXPECT_TRUE(page->getList()->isRowSelected(i)) << i;
    }
    ASSERT_TRUE(click(allButton));
    EXPECT_FALSE(allButton->isBright());
    for (std::size_t i = 0; i < page->getList()->getTagItemCount(); ++i) {
        EXPECT_FALSE(page->getList()->isRowSelected(i)) << i;
    }

    ASSERT_TRUE(click(allButton));
    ASSERT_TRUE(click(headerButton(page, "Btn_delete")));
    ASSERT_TRUE(click(page->getChildByName("WARNNING_action")->getChildByName("Btn_Delete")));
    run(0.7f);
    EXPECT_EQ(page->getList()->getTagItemCount(), 0u);
    EXPECT_TRUE(storedBytes().empty());
    readLive(record(6, 0));
    EXPECT_EQ(rowNumbers(page->getList()), std::vector<int>{1});
}

TEST_F(LogPage, LiveTagInSelectionModeShowsItsSelectBox) {
    LOGLayer* page = startPage(imageOf({storedTag(1)}));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(click(headerButton(page, "Btn_delete")));
    readLive(record(7, 0));
    tick(0);
    ASSERT_EQ(page->getList()->getTagItemCount(), 2u);
    EXPECT_TRUE(page->getList()->getSelectionMode());
    LOGItem* row = shownRow(page->getList(), 2);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(selectBox(row)->isVisible());
    EXPECT_FALSE(row->isSelected());
}

// A finger that begins on a row's select box and moves the list by `distance`
// before it lifts.
TEST_F(PageTest, ScrollingTheLogIsNotATap) {
    LOGLayer* page = LOGLayer::getInstance();
    ASSERT_EQ(mainScene()->getCurrectLayer(), page);
    MyScrollView* list = page->getList();
    std::vector<TagData> rows;
    for (int i = 0; i < 8; ++i) {
        TagData tag;
        tag.rowNumber = 1000 + i;
        rows.push_back(tag);
    }
    list->addItems(rows, LOGItem::getSize(), false, true);
    run(0.6f);
    ASSERT_TRUE(click(child(page, "TOP/Btn_delete")));
    tick(0);

    struct Case {
        float distance;
        bool toggles;
        int draggedMark;
    };
    const Case cases[] = {{25, false, 1}, {15, true, 0}, {-25, false, 1}};
    auto* touches = engine::TouchDispatcher::getInstance();
    int finger = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "moved " << c.distance);
        // The row in the middle of the list, whichever it is now.
        LOGItem* row = nullptr;
        for (engine::Node* node : list->getChildren()) {
            auto* candidate = dynamic_cast<LOGItem*>(node);
            if (candidate != nullptr) {
                const float y = candidate->convertToWorldSpace({0, 106}).y;
                if (y > 400 && y < 900) {
                    row = candidate;
                }
            }
        }
        ASSERT_NE(row, nullptr);
        const bool before = row->isSelected();
        engine::Node* box = selectBox(row);
        const engine::Vec2 start = box->convertToWorldSpace({48, 48});
        touches->touchBegan(finger, start);
        for (int step = 1; step <= 5; ++step) {
            touches->touchMoved(finger, {start.x, start.y + c.distance * step / 5});
            tick(1.0f / 30);
        }
        touches->touchEnded(finger, {start.x, start.y + c.distance});
        ++finger;
        EXPECT_EQ(page->getDraggedMark(), c.draggedMark);
        EXPECT_EQ(row->isSelected() != before, c.toggles);
        run(0.5f);
    }
    // A still touch ends the last drag's mark, which rows of every page read.
    const engine::Vec2 still = list->convertToWorldSpace({100, 100});
    touches->touchBegan(finger, still);
    touches->touchEnded(finger, still);
    EXPECT_EQ(page->getDraggedMark(), 0);
    // Leave the app's page as it was (a row is ticked, so Delete would ask).
    ASSERT_TRUE(click(child(page, "TOP/Btn_ExitSelection")));
    ASSERT_FALSE(page->isSelecting());
    list->removeTagItemsIf([](const TagItem& item) { return item.tag.rowNumber >= 1000; });
    list->resetInnerS();
    mainScene()->isWaiting = false;
}

TEST_F(LogPage, ExportIsTheStoredLogWithItsHeader) {
    LOGLayer* page = startPage({});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(click(headerButton(page, "Btn_send")));
    EXPECT_EQ(messageText(), text("NoData"));
    EXPECT_TRUE(shared.empty());
    ASSERT_TRUE(click(openMessage()->getChildByName("Btn_Cancel")));

    shell_test::AppEnvironment::radio().reportPosition(47.25, 8.5, 3.0);
    BLEReceiver::getInstance()->getScanner(kUuid)->temperatureUnit = 0;
    readLive(record(1, 2, 123456));
    BLEReceiver::getInstance()->getScanner(kUuid)->temperatureUnit = 1;
    readLive(sim::makeTagRecord(sim::kTypeFdxA, {24, 5, 17, 13, 3, 4}, 0, 0x0A1B2C3D4E));
    // The export asks for the kind of file: cancelled, nothing is shared.
    ASSERT_TRUE(click(headerButton(page, "Btn_send")));
    EXPECT_EQ(openMessage()->childNamed<engine::Button>("Btn_Cancel")->getTitleText(),
              text("Cancel"));
    ASSERT_TRUE(click(openMessage()->getChildByName("Btn_Cancel")));
    EXPECT_EQ(openMessage(), nullptr);
    EXPECT_TRUE(shared.empty());
    ASSERT_TRUE(click(headerButton(page, "Btn_send")));
    ASSERT_TRUE(click(openMessage()->getChildByName("Btn_ExportCsv")));
    EXPECT_EQ(openMessage(), nullptr);
    ASSERT_EQ(shared, std::vector<std::string>{page->getSaveFile()});

    const std::string file = engine::FileUtils::getInstance()->getStringFromFile(shared[0]);
    const std::string header = engine::FileUtils::getInstance()->getStringFromFile(
        engine::FileUtils::getInstance()->fullPathForFilename("CSV/RFID/RFIDLOG.csv"));
    ASSERT_EQ(file.compare(0, header.size(), header), 0);
    // Rows begin with a line break; fields are split at commas outside quotes.
    std::vector<std::vector<std::string>> rows;
    for (std::size_t at = file.find("\r\n", header.size()); at != std::string::npos;) {
        const std::size_t next = file.find("\r\n", at + 2);
        const std::string line =
            file.substr(at + 2, next == std::string::npos ? next : next - at - 2);
        std::vector<std::string> fields(1);
        bool quoted = false;
        for (char ch : line) {
            if (ch == '"') {
                quoted = !quoted;
            } else if (ch == ',' && !quoted) {
                fields.emplace_back();
            } else {
                fields.back() += ch;
            }
        }
        rows.push_back(fields);
        at = next;
    }
    ASSERT_EQ(rows.size(), 2u);
    const std::vector<std::vector<std::string>> expected = {
        {"FDX-B", "1", "000000123456", "2024/05/17 13:01:02", "8.5, 47.25", "999.0C"},
        {"FDX-A", "2", "0A1B2C3D4E", "2024/05/17 13:03:04", "8.5, 47.25", "999.0F"},
    };
    EXPECT_EQ(rows, expected);
}

TEST_F(LogPage, SpreadsheetExportSharesAWorkbookOrSaysItCouldNot) {
    LOGLayer* page = startPage({});
    ASSERT_NE(page, nullptr);
    readLive(record(1, 2, 123456));
    ASSERT_TRUE(click(headerButton(page, "Btn_send")));
    ASSERT_TRUE(click(openMessage()->getChildByName("Btn_ExportXlsx")));
    EXPECT_EQ(openMessage(), nullptr);
    const std::string path = engine::FileUtils::getInstance()->getWritablePath() + "RFIDLOG.xlsx";
    ASSERT_EQ(shared, std::vector<std::string>{path});
    EXPECT_EQ(engine::FileUtils::getInstance()->getStringFromFile(path).substr(0, 2), "PK");

    // A workbook that cannot be written is not shared: the user is told.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    ASSERT_TRUE(click(headerButton(page, "Btn_send")));
    ASSERT_TRUE(click(openMessage()->getChildByName("Btn_ExportXlsx")));
    EXPECT_EQ(messageText(), text("ExportFailed"));
    EXPECT_EQ(shared.size(), 1u);
    // The app's folder outlives the test: later exports must find room again.
    std::filesystem::remove(path);
}

TEST_F(LogPage, EmptyLogNoticeShowsExactlyWhileTheLogHasNoRows) {
    LOGLayer* page = startPage({});
    ASSERT_NE(page, nullptr);
    engine::Node* notice = page->getChildByName("Label_EmptyLog");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());

    readLive(record(1, 2, 4242));
    EXPECT_FALSE(notice->isVisible());
    readLive(record(2, 2, 4243));

    ASSERT_TRUE(click(headerButton(page, "Btn_delete")));
    ASSERT_TRUE(click(headerButton(page, "Btn_All")));
    ASSERT_TRUE(click(headerButton(page, "Btn_delete")));
    ASSERT_TRUE(click(page->getChildByName("WARNNING_action")->getChildByName("Btn_Delete")));
    // Still there while the busy wait runs; back once every row has gone.
    EXPECT_FALSE(notice->isVisible());
    run(0.7f);
    EXPECT_EQ(page->getList()->getTagItemCount(), 0u);
    EXPECT_TRUE(notice->isVisible());

    // A start-up with stored rows hides it from the first frame.
    LOGLayer* restarted = startPage(imageOf({storedTag(1)}));
    ASSERT_NE(restarted, nullptr);
    EXPECT_FALSE(restarted->getChildByName("Label_EmptyLog")->isVisible());
}

TEST_F(LogPage, DeleteWithNoRowShownSaysThereIsNothing) {
    LOGLayer* page = startPage({});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(click(headerButton(page, "Btn_delete")));
    EXPECT_EQ(messageText(), text("NoData"));
    EXPECT_FALSE(page->isSelecting());
}

// Reading older rows while the scanner reads: the list stays where the user
// put it, the pill counts what came in above, and a tap on it brings the
// newest rows back and hides it.
TEST_F(LogPage, NewTagsWhileScrolledDownShowThePillInsteadOfMovingTheList) {
    std::vector<TagData> stored;
    for (int i = 1; i <= 12; ++i) {
        stored.push_back(storedTag(i));
    }
    LOGLayer* page = startPage(imageOf(stored));
    ASSERT_NE(page, nullptr);
    MyScrollView* list = page->getList();
    run(0.6f);
    NewRowsPill* pill = page->getNewRowsPill();
    ASSERT_NE(pill, nullptr);
    EXPECT_FALSE(pill->isVisible());

    list->setInnerContainerPosition(engine::Vec2{0, -900});
    tick(0);
    readLive(record(7, 0));
    readLive(record(7, 1));
    run(0.6f);
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, -900) << "the list kept its place";
    EXPECT_TRUE(pill->isVisible());
    EXPECT_EQ(pill->getCount(), 2);
    EXPECT_EQ(pill->getButton()->getTitleText(), "2 new \u2191");

    ASSERT_TRUE(click(pill->getButton()));
    EXPECT_FALSE(pill->isVisible());
    run(0.6f);
    const float top = list->getContentSize().height - list->getInnerContainerSize().height;
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, top);
    ASSERT_NE(shownRow(list, 14), nullptr) << "the newest row is in view";
}

// Selection mode says how many rows are ticked, has its own way out that
// deletes nothing, and the confirmation says how many rows go.
TEST_F(LogPage, SelectionModeCountsItsRowsAndCanBeLeftWithoutDeleting) {
    LOGLayer* page = startPage(imageOf({storedTag(1), storedTag(2), storedTag(3)}));
    ASSERT_NE(page, nullptr);
    auto label = [page] { return dynamic_cast<engine::Text*>(child(page, "TOP/Label_Selected")); };
    ASSERT_NE(label(), nullptr);
    EXPECT_FALSE(label()->isVisible());

    ASSERT_TRUE(click(headerButton(page, "Btn_delete")));
    ASSERT_TRUE(page->isSelecting());
    EXPECT_TRUE(label()->isVisible());
    EXPECT_FALSE(child(page, "TOP/Title_LOG")->isVisible());
    EXPECT_EQ(label()->getString(), "0 selected");
    ASSERT_TRUE(click(headerButton(page, "Btn_All")));
    EXPECT_EQ(label()->getString(), "3 selected");

    ASSERT_TRUE(click(headerButton(page, "Btn_ExitSelection")));
    EXPECT_FALSE(page->isSelecting());
    EXPECT_FALSE(label()->isVisible());
    EXPECT_TRUE(child(page, "TOP/Title_LOG")->isVisible());
    EXPECT_EQ(page->getList()->getTagItemCount(), 3u) << "nothing deleted";
    EXPECT_EQ(page->selectedCount(), 0);

    ASSERT_TRUE(click(headerButton(page, "Btn_delete")));
    ASSERT_TRUE(click(headerButton(page, "Btn_All")));
    ASSERT_TRUE(click(headerButton(page, "Btn_delete")));
    auto* confirmation = page->childNamed<WarnningView>("WARNNING_action");
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(confirmation->childNamed<engine::Text>("Text_tITLE")->getString(), "Delete 3 rows?");
}

}  // namespace
