/*
 * Drives the memory page against a simulated scanner and checks both what the page shows and which
 * requests it sends. A visit asks for the record count (0x05) and then fetches what the page lacks
 * in blocks of up to eight (0x41); live reads arrive on their own as 0x73 frames. Time passes
 * through run(), so delays and the 10 s time-outs are met by adding up its calls. The scanner's
 * request log builds up over a test, so a test clears it before checking a later visit alone. The
 * remaining tests cover removing the app's copy, erasing the scanner, the progress text and the
 * exported files.
 */
#include <gtest/gtest.h>

#include "app/main_scene.h"
#include "views/toast.h"

#include <string>
#include <vector>

#include "app/main_scene.h"
#include "engine/file_utils.h"
#include "engine/widgets/button.h"
#include "engine/widgets/text.h"
#include "link/frame_codec.h"
#include "pages/memory/download_progress.h"
#include "pages/memory/memory_scene.h"
#include "pages/reader/reader_infos.h"
#include "pages/support/page_fixture.h"
#include "protocol/ble_receiver.h"
#include "sim/fault.h"
#include "text/language_csv_reader.h"
#include "views/log_item.h"
#include "views/my_scroll_view.h"

namespace {

using sim::Fault;

// Counts from first to last inclusive, though last is the first parameter: upTo(13, 11) gives 11,
// 12, 13. A last below first gives an empty list.
std::vector<int> upTo(int last, int first = 1) {
    std::vector<int> numbers;
    for (int i = first; i <= last; ++i) {
        numbers.push_back(i);
    }
    return numbers;
}

class MemoryPage : public page_test::PageTest {
  protected:
    static engine::Node* header() { return child(memory(), "TOP"); }
    // Null when the node is missing or is no text, so a test asserts on it before reading the
    // string.
    static engine::Text* progress() {
        return dynamic_cast<engine::Text*>(child(memory(), "TOP/Text_Progress"));
    }
    // Expected text comes from the page's own formatter and language text, so these checks are
    // about the two numbers. The formatting has its own test, ProgressTextGroupsThousands.
    static std::string progressFor(int done, int total) {
        return download_progress::progressText(text(download_progress::kTextId), done, total);
    }
};

TEST_F(MemoryPage, DownloadsInBlocksOfEightAndLaterOnlyWhatIsNew) {
    scanner().fillMemory(20);
    visit();
    run(1.0f);
    // Each request starts eight after the one before, and the one from 17 brings the remaining
    // four records.
    EXPECT_EQ(blockRequests(), (std::vector<int>{1, 9, 17}));
    EXPECT_EQ(rowNumbers(memory()->getList()), upTo(20));
    EXPECT_EQ(recordNumbers(memory()->getList()), upTo(20));
    EXPECT_FALSE(memory()->isDownloading);
    EXPECT_FALSE(ReaderInfos::getInstance()->isLoading);
    // Newest on top: of the rows shown, row 20 is the highest.
    const LOGItem* top = nullptr;
    // The list's children may include nodes other than rows, which the cast skips. The highest y
    // is the top row, as y grows upwards.
    for (engine::Node* node : memory()->getList()->getChildren()) {
        auto* row = dynamic_cast<LOGItem*>(node);
        if (row != nullptr && (top == nullptr || row->getPositionY() > top->getPositionY())) {
            top = row;
        }
    }
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->getTagData().rowNumber, 20);

    // Three records stored meanwhile, not received live: one block from 21.
    scanner().fillMemory(3);
    scanner().clearRequests();
    // The scanner now counts 23 and the page has 20, so the download starts at 20 + 1 = 21.
    visit();
    run(1.0f);
    EXPECT_EQ(blockRequests(), std::vector<int>{21});
    EXPECT_EQ(rowNumbers(memory()->getList()), upTo(23));
    // Its end says how many records came, this time.
    ASSERT_NE(Toast::shownOver(MainScene::getInstance()), nullptr);
    // The toast counts this download's records, 3, and not the 23 in the list.
    EXPECT_EQ(Toast::shownOver(MainScene::getInstance())->getText(), "3 records downloaded");

    // Nothing new: the count is asked, no block.
    scanner().clearRequests();
    visit();
    run(1.0f);
    EXPECT_EQ(requestCodes(), std::vector<int>{0x05});
}

TEST_F(MemoryPage, NothingStoredEndsAtOnceAndReadsTheScannerIfNotReadYet) {
    // Cleared so that this visit finds the scanner's information not yet read. With no records to
    // fetch, the page goes straight on to those requests, which set the flag again; the second
    // visit then sends the count alone.
    ReaderInfos::getInstance()->hasRequestedInfos = false;
    visit();
    run(1.0f);
    // The count, then the information page's twelve requests.
    EXPECT_EQ(requestCodes(), (std::vector<int>{0x05, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_TRUE(ReaderInfos::getInstance()->hasRequestedInfos);
    EXPECT_FALSE(memory()->isDownloading);
    EXPECT_EQ(memory()->getRowCount(), 0);

    scanner().clearRequests();
    visit();
    run(1.0f);
    EXPECT_EQ(requestCodes(), std::vector<int>{0x05});
}

TEST_F(MemoryPage, LiveReadsDuringADownloadWaitForItsEnd) {
    scanner().fillMemory(20);
    // Index 14 is record 15, as record numbers start at 1.
    const sim::TagRecord fifteenth = scanner().state().memory[14];
    // Holds the first block back for 1 s, so that at 0.3 s the count is known, the download is
    // running and no row exists yet.
    scanner().failNext(0x41, Fault::delayed(1.0f));
    visit();
    run(0.3f);
    ASSERT_TRUE(memory()->isDownloading);

    // One report repeats stored record 15 (sent again), one the scanner did
    // not store (no record number), one it stores now as record 21, after
    // the count of 20.
    scanner().sendFrame(0x73, {fifteenth.begin(), fifteenth.end()});
    const sim::TagRecord unstored = record(59, 58, 776);
    scanner().sendFrame(0x73, {unstored.begin(), unstored.end()});
    readLive(record(59, 59, 777));
    // All three reports are held back unsorted; which of them become rows is settled only when the
    // download ends.
    EXPECT_EQ(memory()->getPendingTags().size(), 3u);
    EXPECT_EQ(memory()->getRowCount(), 0);

    run(2.0f);
    EXPECT_FALSE(memory()->isDownloading);
    EXPECT_TRUE(memory()->getPendingTags().empty());
    // Of the three waiting reads only record 21 adds a row: record 15 came with the blocks
    // already, and the read without a record number is not in the scanner's memory.
    ASSERT_EQ(rowNumbers(memory()->getList()), upTo(21));
    EXPECT_EQ(recordNumbers(memory()->getList()), upTo(21));
    // Index 20 is row 21. Its time of 59:59 tells it from the unstored read, which carries 59:58.
    const TagData& last = memory()->getList()->getTagItems()[20].tag;
    EXPECT_EQ(last.minute, 59);
    EXPECT_EQ(last.second, 59);
    EXPECT_TRUE(memory()->isCaughtUp());

    // Without a download a live read is added at once; with the scanner's
    // writing off it is not the memory's.
    readLive(record(58, 0));
    EXPECT_EQ(memory()->getRowCount(), 22);
    BLEReceiver::getInstance()->getScanner(kUuid)->writeEnable = false;
    readLive(record(58, 1));
    EXPECT_EQ(memory()->getRowCount(), 22);
    // Switched on again because the scanner object is reached through the shared BLEReceiver
    // instance.
    BLEReceiver::getInstance()->getScanner(kUuid)->writeEnable = true;
}

// The row count is also the place from which the next download goes on, so it has to outlive the
// removed rows. Were it set to 0, the next visit would fetch records 1 to 10 again.
TEST_F(MemoryPage, RemovingTheAppCopyKeepsTheRowCount) {
    scanner().fillMemory(10);
    visit();
    run(1.0f);
    ASSERT_EQ(memory()->getRowCount(), 10);

    ASSERT_TRUE(click(child(header(), "Btn_delete")));
    // The main scene is marked as waiting from the opening of the choice until the success message
    // is closed.
    EXPECT_TRUE(mainScene()->isWaiting);
    engine::Node* choice = memory()->getChildByName("WARNNING_action");
    ASSERT_NE(choice, nullptr);
    ASSERT_TRUE(click(child(choice, "Board2_2/Btn_DeleteAppData")));
    EXPECT_EQ(memory()->getList()->getTagItemCount(), 0u);
    EXPECT_EQ(memory()->getRowCount(), 10);
    EXPECT_EQ(messageText(), text("SetSuccess"));
    EXPECT_EQ(scanner().state().memory.size(), 10u);
    ASSERT_TRUE(click(openMessage()->getChildByName("Btn_Cancel")));
    EXPECT_FALSE(mainScene()->isWaiting);

    scanner().fillMemory(3);
    scanner().clearRequests();
    visit();
    run(1.0f);
    // Ten rows counted and 13 records stored give one block from 11, and the new rows are numbered
    // 11 to 13.
    EXPECT_EQ(blockRequests(), std::vector<int>{11});
    EXPECT_EQ(rowNumbers(memory()->getList()), upTo(13, 11));
}

TEST_F(MemoryPage, EraseWaitsForTheFinalReport) {
    scanner().fillMemory(5);
    visit();
    run(1.0f);
    scanner().setEraseSteps(3);
    // Three reports 4 s apart arrive at about 4, 8 and 12 s. The whole erase outlasts the 10 s
    // time-out, though no single gap does.
    scanner().setEraseStepInterval(4.0f);

    ASSERT_TRUE(click(child(header(), "Btn_delete")));
    ASSERT_TRUE(
        click(child(memory()->getChildByName("WARNNING_action"), "Board2_2/Btn_DeleteAll")));
    EXPECT_TRUE(busyShown());
    EXPECT_TRUE(memory()->isScheduled(MemoryScene::kEraseTimerKey));
    run(5.0f);
    // A report above 0 restarts the time-out from that report; the busy
    // indicator stays past the first 10 s.
    EXPECT_TRUE(memory()->isScheduled(MemoryScene::kEraseTimerKey));
    // Eleven seconds in, a time-out counted from the start would have fired. The report at 8 s has
    // moved it to 18 s, and the rows stay until the final report.
    run(6.0f);
    EXPECT_TRUE(busyShown());
    EXPECT_EQ(openMessage(), nullptr);
    EXPECT_EQ(memory()->getRowCount(), 5);

    // Thirteen seconds in, the report due at 12 s has come; only now are the rows and the
    // scanner's last tag number reset.
    run(2.0f);
    EXPECT_FALSE(busyShown());
    EXPECT_EQ(messageText(), text("SetSuccess"));
    EXPECT_EQ(memory()->getList()->getTagItemCount(), 0u);
    EXPECT_EQ(memory()->getRowCount(), 0);
    EXPECT_EQ(BLEReceiver::getInstance()->getScanner(kUuid)->lastTagNumber, 0);
    EXPECT_TRUE(scanner().state().memory.empty());
}

TEST_F(MemoryPage, EraseUnconfirmedForTenSecondsFails) {
    scanner().fillMemory(5);
    visit();
    run(1.0f);
    scanner().setEraseSteps(1);
    // The delay outlasts the 10 s time-out by 2 s, so the page first gives up and then still hears
    // from the scanner.
    scanner().failNext(0x42, Fault::delayed(12.0f));

    ASSERT_TRUE(click(child(header(), "Btn_delete")));
    ASSERT_TRUE(
        click(child(memory()->getChildByName("WARNNING_action"), "Board2_2/Btn_DeleteAll")));
    // 9.9 s and then 10.1 s close in on the time-out from both sides.
    run(9.9f);
    EXPECT_TRUE(busyShown());
    run(0.2f);
    EXPECT_FALSE(busyShown());
    EXPECT_EQ(messageText(), text("SetFail"));
    // A time-out does not tell whether the scanner erased anything, so the rows are kept.
    EXPECT_EQ(memory()->getRowCount(), 5);

    // The scanner finishes after all: the list goes and success is shown.
    ASSERT_TRUE(click(openMessage()->getChildByName("Btn_Cancel")));
    // This passes the 12 s delay. The late report counts although the page has stopped waiting and
    // has shown a failure.
    run(3.0f);
    EXPECT_EQ(memory()->getRowCount(), 0);
    EXPECT_EQ(messageText(), text("SetSuccess"));
}

TEST_F(MemoryPage, LostBlockReplyEndsTheDownloadAndTheNextVisitResumes) {
    scanner().fillMemory(20);
    // Only the first reply to the block from 9 is lost, so the same request succeeds on the next
    // visit.
    dropBlockOnce(9);
    visit();
    run(0.5f);
    EXPECT_TRUE(memory()->isDownloading);
    EXPECT_EQ(rowNumbers(memory()->getList()), upTo(8));
    ASSERT_NE(progress(), nullptr);
    EXPECT_TRUE(progress()->isVisible());
    EXPECT_EQ(progress()->getString(), progressFor(8, 20));
    EXPECT_FALSE(child(header(), "Title_Memory")->isVisible());

    // The block request times out after 10 s: the download ends, keeping its rows.
    run(10.0f);
    EXPECT_FALSE(memory()->isDownloading);
    EXPECT_FALSE(ReaderInfos::getInstance()->isLoading);
    EXPECT_FALSE(progress()->isVisible());
    EXPECT_TRUE(child(header(), "Title_Memory")->isVisible());
    EXPECT_EQ(rowNumbers(memory()->getList()), upTo(8));

    visit();
    run(1.0f);
    // The log covers both visits: 9 appears twice because its first reply was lost, and block 1 is
    // not fetched again.
    EXPECT_EQ(blockRequests(), (std::vector<int>{1, 9, 9, 17}));
    EXPECT_EQ(recordNumbers(memory()->getList()), upTo(20));
    EXPECT_FALSE(memory()->isDownloading);
    EXPECT_FALSE(progress()->isVisible());
}

TEST_F(MemoryPage, EmptyBlockReplyEndsTheDownloadInsteadOfAskingAgain) {
    scanner().fillMemory(20);
    dropBlockOnce(9);
    visit();
    run(0.5f);
    ASSERT_EQ(memory()->getRowCount(), 8);
    // The scanner answers the block with no header and no record.
    scanner().sendFrame(0x41, {});
    // Well short of the 10 s time-out, so it is the empty reply itself that ends the download.
    run(0.5f);
    EXPECT_FALSE(memory()->isDownloading);
    EXPECT_FALSE(ReaderInfos::getInstance()->isLoading);
    EXPECT_FALSE(progress()->isVisible());
    // Neither 9 again nor 17 is asked for. Repeating the request after an empty reply could go on
    // without end.
    EXPECT_EQ(blockRequests(), (std::vector<int>{1, 9}));
    // No time-out follows: the request was answered.
    run(10.0f);
    EXPECT_EQ(memory()->getRowCount(), 8);

    visit();
    run(1.0f);
    EXPECT_EQ(recordNumbers(memory()->getList()), upTo(20));
}

TEST_F(MemoryPage, ProgressTextGroupsThousands) {
    // The thousands are parted by a no-break space, which looks like a plain space in a failure
    // message but does not compare equal to one.
    const std::string nbsp = "\u00A0";
    struct Case {
        int done;
        int total;
        std::string text;
    };
    // The cases cover zero, both sides of the first group (999 and 1000), two groups, and a minus
    // sign, which is not counted as a digit.
    const Case cases[] = {{0, 0, "0 / 0"},
                          {120, 3200, "120 / 3" + nbsp + "200"},
                          {999, 1000, "999 / 1" + nbsp + "000"},
                          {65535, 100000, "65" + nbsp + "535 / 100" + nbsp + "000"},
                          {-5, 1234567, "-5 / 1" + nbsp + "234" + nbsp + "567"}};
    for (const Case& c : cases) {
        EXPECT_EQ(download_progress::progressText("{0} / {1}", c.done, c.total), c.text);
    }
    // Placeholders are filled by number and not by position: {1} takes the total 2 and {0} the
    // done count 1. An unknown {2} and a lone brace stay as they are.
    EXPECT_EQ(download_progress::progressText("{1}: {0} {2} {", 1, 2), "2: 1 {2} {");
}

TEST_F(MemoryPage, ExportWritesTheRowsOldestFirst) {
    visit();
    run(0.5f);
    // With no rows the send button shows the no-data message in place of the choice of format, and
    // nothing is shared.
    ASSERT_TRUE(click(child(header(), "Btn_send")));
    EXPECT_EQ(messageText(), text("NoData"));
    EXPECT_TRUE(shared.empty());
    ASSERT_TRUE(click(openMessage()->getChildByName("Btn_Cancel")));

    scanner().fillMemory(3);
    visit();
    run(1.0f);
    ASSERT_TRUE(click(child(header(), "Btn_send")));
    ASSERT_TRUE(click(openMessage()->getChildByName("Btn_ExportXlsx")));
    ASSERT_EQ(shared, std::vector<std::string>{engine::FileUtils::getInstance()->getWritablePath() +
                                               "RFIDMemory.xlsx"});
    shared.clear();
    ASSERT_TRUE(click(child(header(), "Btn_send")));
    ASSERT_TRUE(click(openMessage()->getChildByName("Btn_ExportCsv")));
    ASSERT_EQ(shared, std::vector<std::string>{memory()->getSaveFile()});
    const std::string file = engine::FileUtils::getInstance()->getStringFromFile(shared[0]);
    // No header; every row begins with a line break. The second field is the
    // record number, the third the tag number.
    std::vector<std::string> records;
    std::vector<std::string> numbers;
    // Steps from one line break to the next. The last row has no break after it, so next is npos,
    // the row runs to the end of the file and the loop stops.
    for (std::size_t at = file.find("\r\n"); at != std::string::npos;) {
        const std::size_t next = file.find("\r\n", at + 2);
        const std::string line =
            file.substr(at + 2, next == std::string::npos ? next : next - at - 2);
        // In a line "x,1,985000000001,y" the commas found are at 1 and 3, so the record is "1" and
        // the number is what lies between the second and third comma.
        const std::size_t first = line.find(',');
        const std::size_t second = line.find(',', first + 1);
        records.push_back(line.substr(first + 1, second - first - 1));
        numbers.push_back(line.substr(second + 1, line.find(',', second + 1) - second - 1));
        at = next;
    }
    // The loop begins at the first break and would pass over text before it, so the file is
    // checked to start with one.
    EXPECT_EQ(file.compare(0, 2, "\r\n"), 0);
    EXPECT_EQ(records, (std::vector<std::string>{"1", "2", "3"}));
    std::vector<std::string> shownNumbers;
    // The list's items are compared in their own order, so the file must match them row by row,
    // oldest first.
    for (const TagItem& item : memory()->getList()->getTagItems()) {
        shownNumbers.push_back(charToString(item.tag.number, item.tag.numberLength));
    }
    EXPECT_EQ(numbers, shownNumbers);
    EXPECT_EQ(numbers[0], "985000000001");
}

}  // namespace
