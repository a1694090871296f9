// The memory page against the simulated scanner when downloads stop short or
// live reads cross them: the list keeps the scanner's numbering, the busy
// flags come back down, and the erase's time-out only runs while an erase
// waits.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/main_scene.h"
#include "pages/memory/memory_scene.h"
#include "pages/reader/reader_infos.h"
#include "pages/support/page_fixture.h"
#include "protocol/ble_receiver.h"
#include "sim/fault.h"
#include "views/my_scroll_view.h"

namespace {

using sim::Fault;

constexpr int kStored = 40;

std::vector<int> upTo(int last) {
    std::vector<int> numbers;
    for (int i = 1; i <= last; ++i) {
        numbers.push_back(i);
    }
    return numbers;
}

class MemoryFlow : public page_test::PageTest {
  protected:
    static engine::Node* header() { return child(memory(), "TOP"); }

    // The scanner stores the read as its next record and reports it live.
    static void readOneLive() { readLive(record(50, 1, 4242)); }

    // The scanner's block image of records first..first+count-1 as it sends it.
    static std::vector<unsigned char> blockOf(int first, int count) {
        std::vector<unsigned char> data{static_cast<unsigned char>(first >> 8),
                                        static_cast<unsigned char>(first & 0xFF),
                                        static_cast<unsigned char>(count)};
        for (int n = first; n < first + count; ++n) {
            const sim::TagRecord& stored =
                scanner().state().memory[static_cast<std::size_t>(n - 1)];
            data.insert(data.end(), stored.begin(), stored.end());
        }
        return data;
    }

    // Starts the erase of the scanner's memory from the header.
    void startErase() {
        ASSERT_TRUE(click(child(header(), "Btn_delete")));
        ASSERT_TRUE(
            click(child(memory()->getChildByName("WARNNING_action"), "Board2_2/Btn_DeleteAll")));
    }

    // Every flow ends idle: nothing set, nothing shown, and the tab asks
    // the scanner again when visited.
    void expectIdleAndAnswering() {
        run(11.0f);
        EXPECT_FALSE(ReaderInfos::getInstance()->isLoading);
        EXPECT_FALSE(memory()->isDownloading);
        EXPECT_FALSE(memory()->isCounting());
        EXPECT_FALSE(busyShown());
        EXPECT_FALSE(mainScene()->isWaiting);
        EXPECT_EQ(openMessage(), nullptr);
        scanner().clearRequests();
        visit();
        run(0.5f);
        const std::vector<int> codes = requestCodes();
        ASSERT_FALSE(codes.empty());
        EXPECT_EQ(codes.front(), 0x05);
    }
};

// A table of downloads stopped short, each crossed by one live read at its
// own moment; the next visit completes the list.
TEST_F(MemoryFlow, EveryStoppedDownloadIsCompletedByTheNextVisitWithoutGapsOrRepeats) {
    struct Case {
        const char* moment;
        std::function<void()> interruptAndRead;
    };
    const Case cases[] = {
        {"no fault, a read after the download",
         [] {
             visit();
             run(2.0f);
             readOneLive();
         }},
        {"while counting, on a visit",
         [] {
             scanner().failNext(0x05, Fault::delayed(1.0f));
             visit();
             run(0.2f);
             readOneLive();
             run(3.0f);
         }},
        {"while counting, right after connecting",
         [] {
             scanner().failNext(0x05, Fault::delayed(1.0f));
             memory()->connectedOfUUID(kUuid);
             run(0.2f);
             readOneLive();
             run(3.0f);
         }},
        {"during the blocks",
         [] {
             scanner().failNext(0x41, Fault::delayed(1.0f));
             visit();
             run(0.3f);
             readOneLive();
             run(3.0f);
         }},
        {"while a block reply is lost",
         [] {
             dropBlockOnce(17);
             visit();
             run(1.0f);
             readOneLive();
             run(10.5f);
         }},
        {"after a lost block",
         [] {
             dropBlockOnce(17);
             visit();
             run(1.0f);
             run(10.5f);
             readOneLive();
         }},
        {"after a misplaced block",
         [] {
             dropBlockOnce(17);
             visit();
             run(1.0f);
             // Block 1 again, in the place of the reply to block 17.
             scanner().sendFrame(0x41, blockOf(1, 8));
             run(0.2f);
             readOneLive();
         }},
        {"after an empty block",
         [] {
             dropBlockOnce(17);
             visit();
             run(1.0f);
             scanner().sendFrame(0x41, {});
             run(0.2f);
             readOneLive();
         }},
        {"after a memory-full warning",
         [] {
             scanner().failNext(0x41, Fault::delayed(1.0f));
             visit();
             run(0.3f);
             scanner().sendMemoryFullWarning();
             run(0.2f);
             readOneLive();
             run(2.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        // An empty list, caught up with an empty memory, then 40 records
        // stored that the app has not seen.
        scanner().clearFaults();
        scanner().state().memory.clear();
        memory()->connectedOfUUID(kUuid);
        run(0.5f);
        ASSERT_TRUE(memory()->isCaughtUp());
        scanner().fillMemory(kStored);
        scanner().clearRequests();

        c.interruptAndRead();
        dismissDialogs();
        ASSERT_EQ(scanner().state().memory.size(), static_cast<std::size_t>(kStored + 1));
        visit();
        run(2.0f);
        const MyScrollView* list = memory()->getList();
        EXPECT_EQ(recordNumbers(list), upTo(kStored + 1));
        EXPECT_EQ(rowNumbers(list), upTo(kStored + 1));
        EXPECT_EQ(topRowNumber(list), kStored + 1);
        EXPECT_TRUE(memory()->isCaughtUp());

        shared.clear();
        ASSERT_TRUE(click(child(header(), "Btn_send")));
        ASSERT_TRUE(click(openMessage()->getChildByName("Btn_ExportCsv")));
        ASSERT_EQ(shared.size(), 1u);
        EXPECT_EQ(exportedRecordNumbers(shared[0]), upTo(kStored + 1));

        expectIdleAndAnswering();
        // Caught up again: the next read is the next row at once.
        readLive(record(51, 2, 4343));
        EXPECT_EQ(recordNumbers(memory()->getList()), upTo(kStored + 2));
    }
}

TEST_F(MemoryFlow, AShortCountReplyIsAFailedCountAndTheNextVisitCountsAgain) {
    scanner().fillMemory(12);
    scanner().failNext(0x05, Fault::dropReply());
    visit();
    run(0.2f);
    ASSERT_TRUE(memory()->isCounting());
    // The scanner answers the count with one byte where two belong.
    scanner().sendFrame(0x05, {0x01});
    run(0.2f);
    EXPECT_FALSE(memory()->isCounting());
    EXPECT_EQ(memory()->getRowCount(), 0);
    expectIdleAndAnswering();
    run(1.0f);
    EXPECT_EQ(recordNumbers(memory()->getList()), upTo(12));

    // The information page is not held off either.
    scanner().clearRequests();
    ReaderInfos::getInstance()->getDeviceInfos();
    run(1.0f);
    EXPECT_EQ(requestCodes().size(), 12u);
    EXPECT_FALSE(ReaderInfos::getInstance()->isLoading);
}

TEST_F(MemoryFlow, ACountRequestRefusedAtOnceLeavesNothingSet) {
    // No link to this scanner: the link refuses the frame inside the send.
    memory()->connectedOfUUID("SIM-NOBODY");
    EXPECT_FALSE(ReaderInfos::getInstance()->isLoading);
    EXPECT_FALSE(memory()->isCounting());
    dismissDialogs();
    scanner().fillMemory(3);
    expectIdleAndAnswering();
    run(1.0f);
    EXPECT_EQ(recordNumbers(memory()->getList()), upTo(3));
}

TEST_F(MemoryFlow, AStrayEraseReportAfterAFinishedEraseShowsNothing) {
    scanner().fillMemory(5);
    visit();
    run(1.0f);
    scanner().setEraseSteps(1);
    startErase();
    run(2.0f);
    ASSERT_EQ(messageText(), text("SetSuccess"));
    dismissDialogs();
    EXPECT_FALSE(memory()->isEraseWaiting());

    scanner().fillMemory(3);
    visit();
    run(1.0f);
    ASSERT_EQ(recordNumbers(memory()->getList()), upTo(3));

    // A progress report and a final report, with no erase asked for.
    scanner().sendFrame(0x74, {0x00, 0x01});
    scanner().sendFrame(0x74, {0x00, 0x00});
    run(11.0f);
    EXPECT_EQ(recordNumbers(memory()->getList()), upTo(3));
    EXPECT_EQ(openMessage(), nullptr);
    EXPECT_FALSE(busyShown());
    EXPECT_FALSE(memory()->isScheduled(MemoryScene::kEraseTimerKey));
    EXPECT_FALSE(mainScene()->isWaiting);
}

TEST_F(MemoryFlow, SlowEraseReportsShowFailedAtMostOnce) {
    scanner().fillMemory(5);
    visit();
    run(1.0f);
    // Reports 11 s apart: each comes after the 10 s time-out.
    scanner().setEraseSteps(3);
    scanner().setEraseStepInterval(11.0f);
    startErase();

    int failures = 0;
    bool succeeded = false;
    for (int step = 0; step < 120 && !succeeded; ++step) {
        run(0.5f);
        if (openMessage() == nullptr) {
            continue;
        }
        const std::string shown = messageText();
        failures += shown == text("SetFail") ? 1 : 0;
        succeeded = shown == text("SetSuccess");
        if (!succeeded) {
            dismissDialogs();
        }
    }
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(memory()->getRowCount(), 0);
    EXPECT_TRUE(scanner().state().memory.empty());
    dismissDialogs();
    EXPECT_FALSE(memory()->isScheduled(MemoryScene::kEraseTimerKey));
}

}  // namespace
