#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/ble_handler.h"
#include "protocol/ble_receiver.h"
#include "protocol/ble_sender.h"
#include "protocol/command_codes.h"
#include "sim/support/sim_session.h"

namespace {

using sim::Fault;

// The scanner's own messages (live tags, erase reports) go through the fault
// hooks of their codes, like replies do; a lost piece can be asked of a
// reply too short for two usual pieces.
class MessageFaults : public sim_test::SimSession {
  protected:
    void SetUp() override {
        SimSession::SetUp();
        scanner = &radio->addScanner(sim::defaultScannerState("SIM-MSG", "Messages"));
        scan();
        connect(scanner->uuid());
        receiver->setDeleteSuccessBack([this](int value) { eraseReports.push_back(value); });
    }
    void TearDown() override {
        receiver->setDeleteSuccessBack({});
        receiver->setGetScannerInfo({});
        SimSession::TearDown();
    }
    sim::SimulatedScanner* scanner = nullptr;
    std::vector<int> eraseReports;
};

TEST_F(MessageFaults, LiveTagFaultsAct) {
    struct Case {
        const char* name;
        Fault fault;
        std::size_t heardAfterFirst;  // live tags heard after the faulty one was read
        double earliest;              // seconds after the read the first tag may arrive
        bool connectedAfter;
    };
    const std::vector<Case> cases = {
        {"dropped", Fault::dropReply(), 0, 0, true},
        {"delayed", Fault::delayed(3), 1, 3, true},
        // Its type digit is changed: no tag type, so it is dropped.
        {"corrupted", Fault::corrupt(), 0, 0, true},
        {"link dropped", Fault::disconnect(), 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (handler->getConnectedUUID().empty()) {
            scan();
            connect(scanner->uuid());
        }
        live.clear();
        scanner->failNext(command_code::kTagRead, c.fault);
        const double readAt = now();
        scanner->readNow();
        run(4);
        ASSERT_EQ(live.size(), c.heardAfterFirst);
        if (!live.empty()) {
            EXPECT_GE(live.front().at - readAt, c.earliest - 0.05);
        }
        EXPECT_EQ(!handler->getConnectedUUID().empty(), c.connectedAfter);
    }
    // Power off: the link drops, nothing is heard.
    scan();
    connect(scanner->uuid());
    live.clear();
    scanner->failNext(command_code::kTagRead, Fault::powerOff());
    scanner->readNow();
    run(1);
    EXPECT_TRUE(live.empty());
    EXPECT_FALSE(scanner->isPoweredOn());
    EXPECT_EQ(handler->getConnectedUUID(), "");
}

TEST_F(MessageFaults, CorruptedLiveTagIsNoTagAndIsDroppedAndCounted) {
    const int droppedBefore = receiver->getDroppedLiveRecords();
    scanner->failNext(command_code::kTagRead, Fault::corrupt());
    scanner->readNow();
    run(0.5f);
    EXPECT_TRUE(live.empty());
    EXPECT_EQ(receiver->getDroppedLiveRecords(), droppedBefore + 1);
    scanner->readNow();
    run(0.5f);
    ASSERT_EQ(live.size(), 1u);
}

TEST_F(MessageFaults, LostPieceOfALiveTagLeavesTheNextTagToCompleteIt) {
    // 42 characters in pieces of 20: losing the middle one leaves 22 waiting,
    // so the next tag's text is taken to finish the first frame.
    scanner->failNext(command_code::kTagRead, Fault::dropPiece(1));
    scanner->readNow();
    run(0.5f);
    EXPECT_TRUE(live.empty());
    EXPECT_TRUE(handler->receiveInfos[scanner->uuid()].isReceiving);
}

TEST_F(MessageFaults, ShortReplyLosesAPieceOfTheLengthAsked) {
    // The battery reply is 12 characters: one usual piece. In pieces of 6
    // the lost second half leaves the frame open.
    scanner->failNext(command_code::kGetBatteryLevel, Fault::dropPiece(1, 6));
    std::vector<int> codes;
    receiver->setGetScannerInfo([&](ScannerInfo*, char code) { codes.push_back(code); });
    BLESender::getInstance()->sendGetBatteryLevel(scanner->uuid());
    run(0.5f);
    EXPECT_TRUE(codes.empty());
    const ReceiveInfo& entry = handler->receiveInfos[scanner->uuid()];
    EXPECT_TRUE(entry.isReceiving);
    EXPECT_EQ(entry.receivedLength, 6);
    EXPECT_EQ(entry.expectedLength, 12);
}

TEST_F(MessageFaults, EraseReportsFollowTheirHook) {
    scanner->setEraseSteps(3);
    int reports = 0;
    scanner->setFaultHook(command_code::kEraseReport, [&](const std::vector<unsigned char>&) {
        return ++reports == 3 ? Fault::dropReply() : Fault::none();
    });
    BLESender::getInstance()->sendEraseAllTagsDataFromMemory(scanner->uuid());
    run(3);
    EXPECT_EQ(reports, 3);
    // The final 0 is lost; the scanner has erased all the same.
    EXPECT_EQ(eraseReports, (std::vector<int>{66, 33}));
    EXPECT_TRUE(scanner->state().memory.empty());
}

}  // namespace
