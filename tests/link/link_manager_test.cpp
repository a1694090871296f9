/*
 * Tests BLEHandler, the link manager, between the Bluetooth bridge below and its callbacks above.
 * Text pieces are joined per scanner in receiveInfos and leave as byte frames through frameBack,
 * or wait in heldFrames while the app is in the background. Scan, connection and power reports
 * update devices, the remembered scanner and the sender queues, and some notices wait for the next
 * Director tick. What goes up is recorded in events_ and what goes down to Java in java_; both are
 * emptied by their take(), so the order of those calls decides what a check sees.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/settings_store.h"
#include "link/ble_handler.h"
#include "link/frame_codec.h"
#include "link/public_ref.h"
#include "link/support/heap_in_use.h"
#include "link/support/link_fixture.h"
#include "log_support/log_capture.h"
#include "protocol/ble_receiver.h"
#include "protocol/ble_sender.h"

namespace {

using Calls = std::vector<std::string>;

class LinkManager : public link_test::LinkTest {
  protected:
    // The three callbacks write to one list, so a test can also check the order among different
    // kinds of event.
    void SetUp() override {
        LinkTest::SetUp();
        handler_ = BLEHandler::getInstance();
        handler_->deviceFoundBack = [this](const BLEInfo& info) {
            events_.push_back("found " + info.uuid);
        };
        handler_->connectStateBack = [this](const std::string& name, const std::string& uuid,
                                            bool connected) {
            events_.push_back("state " + name + "|" + uuid + (connected ? "|1" : "|0"));
        };
        handler_->frameBack = [this](const std::string& name, const std::string& uuid,
                                     unsigned char* frame, int len) {
            events_.push_back("frame " + name + "|" + uuid + "|" + charToString(frame, len));
        };
    }

    static void tick() { engine::Director::getInstance()->tick(1.0f / 30); }
    // The default tells a key that was not stored apart from an empty string, which is what the
    // user's disconnection leaves behind.
    static std::string remembered() {
        return engine::SettingsStore::getInstance()->getStringForKey(
            BLEHandler::kHaveConnectedUUIDKey, "<none>");
    }
    // Swapping empties events_, so the next take() returns what has been recorded since this one.
    Calls take() {
        Calls taken;
        taken.swap(events_);
        return taken;
    }

    BLEHandler* handler_ = nullptr;
    Calls events_;
};

// leftOver also fixes the expected isReceiving, which must be true exactly when characters are
// waiting.
struct ReassemblyCase {
    const char* what;
    std::vector<std::string> pieces;
    std::vector<std::string> frames;  // hex of each byte frame delivered, in order
    int leftOver;                     // characters waiting afterwards
};

TEST_F(LinkManager, ReassemblesPiecesIntoFrames) {
    // L = 7: 22 characters, 12 bytes.
    const std::string tag7 = ":07230102030405060708#";
    // The closing 0708 is not the sum of this frame. That does not matter here, because delivery
    // does not depend on the checksum.
    const std::string tag7Bytes =
        "3A07230102030405060708"
        "23";
    const std::string battery = ":0101FFFE#";
    const std::string batteryBytes = "3A0101FFFE23";
    // In the lost piece case the first ten characters and the tail 8# make 12 of the 22 expected,
    // so the frame stays open until the start mark of the next one discards it. In the remainder
    // case the three characters :01 already hold the length but not the rest, so they wait.
    const ReassemblyCase cases[] = {
        {"three pieces",
         {tag7.substr(0, 10), tag7.substr(10, 10), tag7.substr(20)},
         {tag7Bytes},
         0},
        {"one exact piece", {battery}, {batteryBytes}, 0},
        {"two frames in one piece", {battery + tag7}, {batteryBytes, tag7Bytes}, 0},
        {"end of one, all of another and the start of a third",
         {tag7.substr(0, 15), tag7.substr(15) + battery + tag7.substr(0, 4), tag7.substr(4)},
         {tag7Bytes, batteryBytes, tag7Bytes},
         0},
        {"remainder kept for the next piece", {battery + ":01"}, {batteryBytes}, 3},
        {"lost piece, resync on the start mark",
         {tag7.substr(0, 10), /* lost */ tag7.substr(20), battery},
         {batteryBytes},
         0},
        {"short first pieces wait for the length byte", {":", "0", "101FFFE#"}, {batteryBytes}, 0},
        {"the start mark is not required", {"X0101FFFE#"}, {"580101FFFE23"}, 0},
        {"checksum is not tested", {":01010000#"}, {"3A0101000023"}, 0},
        // Hex text never holds ':', so one inside an open frame starts anew.
        {"start mark inside a later piece drops the open frame",
         {":072301020304", "05:0101FFFE#"},
         {batteryBytes},
         0},
        {"start mark inside the same piece", {":0723010203:0101FFFE#"}, {batteryBytes}, 0},
        {"lost end of a frame, next frame split",
         {tag7.substr(0, 12), battery.substr(0, 4), battery.substr(4)},
         {batteryBytes},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share the identifier A, so characters left by one would otherwise be joined to
        // the next.
        handler_->receiveInfos.clear();
        for (const auto& piece : c.pieces) {
            dataPiece("Scanner", "A", piece);
        }
        Calls expected;
        for (const auto& frame : c.frames) {
            expected.push_back("frame Scanner|A|" + frame);
        }
        EXPECT_EQ(take(), expected);
        const ReceiveInfo& entry = handler_->receiveInfos["A"];
        EXPECT_EQ(entry.receivedLength, c.leftOver);
        EXPECT_EQ(entry.isReceiving, c.leftOver > 0);
    }
}

TEST_F(LinkManager, DeliversAFrameOnlyWhenItsLastPieceArrives) {
    const std::string tag7 = ":07230102030405060708#";
    dataPiece("Scanner", "A", tag7.substr(0, 10));
    dataPiece("Scanner", "A", tag7.substr(10, 10));
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(handler_->receiveInfos["A"].isReceiving);
    // The length is known as soon as the two digits after the mark are in: 07 gives 2 * 7 + 8 = 22
    // characters.
    EXPECT_EQ(handler_->receiveInfos["A"].expectedLength, 22);
    dataPiece("Scanner", "A", tag7.substr(20));
    const Calls events = take();
    ASSERT_EQ(events.size(), 1u);
    // 12 bytes.
    EXPECT_EQ(events[0].size(), std::string("frame Scanner|A|").size() + 24);
}

TEST_F(LinkManager, ScannersAreReassembledApart) {
    // The pieces of the two scanners alternate and are split at different places, so a shared
    // buffer would mix the frames.
    dataPiece("One", "A", ":0101");
    dataPiece("Two", "B", ":0102FF");
    dataPiece("One", "A", "FFFE#");
    dataPiece("Two", "B", "FD#");
    EXPECT_EQ(take(), (Calls{"frame One|A|3A0101FFFE23", "frame Two|B|3A0102FFFD23"}));
}

TEST_F(LinkManager, PieceLongerThanTheBufferIsTakenInParts) {
    // 16 frames of 88 characters in one piece of 1408: more than the buffer
    // holds, yet every frame arrives, as it would in small pieces.
    std::string piece;
    std::vector<std::string> expected;
    // 0x28 is 40, so the body takes 80 characters and the frame 2 * 40 + 8 = 88. The filling
    // alternates, which would expose a frame that is lost, repeated or out of order.
    for (int i = 0; i < 16; ++i) {
        piece += ":28" + std::string(80, i % 2 ? 'A' : '5') + "0000#";
        expected.push_back("frame Scanner|A|3A28" + std::string(80, i % 2 ? 'A' : '5') + "000023");
    }
    ASSERT_GT(piece.size(), static_cast<std::size_t>(ReceiveInfo::kBufferSize));
    dataPiece("Scanner", "A", piece);
    EXPECT_EQ(take(), expected);
    EXPECT_FALSE(handler_->receiveInfos["A"].isReceiving);
}

TEST_F(LinkManager, LongRunOfNoiseNeverWritesPastTheBuffer) {
    // Noise is read as frames by its length digits (the first character is
    // not tested); what matters is that the buffer bound holds and a start
    // mark brings the stream back.
    dataPiece("Scanner", "A", std::string(5000, '7'));
    // The digits 77 announce 119 bytes, a frame of 2 * 119 + 8 = 246 characters. 5000 is not a
    // multiple of that, so the noise also leaves an unfinished frame behind.
    EXPECT_LE(handler_->receiveInfos["A"].receivedLength, ReceiveInfo::kBufferSize);
    take();
    // The start mark drops whatever the noise left open, so this frame comes out whole.
    dataPiece("Scanner", "A", ":0101FFFE#");
    EXPECT_EQ(take(), Calls{"frame Scanner|A|3A0101FFFE23"});
}

TEST_F(LinkManager, PieceThatFillsTheBufferExactlyIsTakenApart) {
    // 102 frames of 10 characters and 7 characters of the next: 1027.
    std::string piece;
    for (int i = 0; i < 102; ++i) {
        piece += ":0101FFFE#";
    }
    piece += ":072301";
    ASSERT_EQ(piece.size(), static_cast<std::size_t>(ReceiveInfo::kBufferSize));
    dataPiece("Scanner", "A", piece);
    EXPECT_EQ(take().size(), 102u);
    // The 7 characters kept from the full buffer and these 15 make the 22 of the last frame.
    dataPiece("Scanner", "A", "02030405060708#");
    EXPECT_EQ(take(), Calls{"frame Scanner|A|3A0723010203040506070823"});
}

TEST_F(LinkManager, FramesReceivedInTheBackgroundAreHeldAndDeliveredOnReturn) {
    PublicRef::backGround() = true;
    dataPiece("One", "A", ":0101FFFE#");
    // Reassembly goes on in the background. The two pieces from B become one held frame, which is
    // why two entries are expected for three pieces.
    dataPiece("Two", "B", ":0102");
    dataPiece("Two", "B", "FFFD#");
    EXPECT_TRUE(take().empty());
    ASSERT_EQ(handler_->heldFrames.size(), 2u);

    // The flag alone delivers nothing; the held frames come out through willEnterForeground.
    PublicRef::backGround() = false;
    handler_->willEnterForeground();
    EXPECT_EQ(take(), (Calls{"frame One|A|3A0101FFFE23", "frame Two|B|3A0102FFFD23"}));
    EXPECT_TRUE(handler_->heldFrames.empty());
}

// A receiver that answers at once feeds text back in while a frame is being
// delivered; frames still come out in the order their text arrived.
TEST_F(LinkManager, TextFedBackDuringDeliveryComesAfterTextAlreadyThere) {
    // Lets the callback feed text back once per round; it is reset before the background half.
    bool fedBack = false;
    handler_->frameBack = [this, &fedBack](const std::string&, const std::string&,
                                           unsigned char* frame, int len) {
        events_.push_back(charToString(frame, len));
        if (len > 2 && frame[2] == 0x01 && !fedBack) {
            fedBack = true;
            // This call re-enters the receiving code while the outer piece is still being worked
            // through. The frame 0103 already waiting behind 0101 must come out before this 0102.
            dataPiece("Scanner", "A", ":0102FFFD#");
        }
    };
    const Calls inOrder = {"3A0101FFFE23", "3A0103FFFC23", "3A0102FFFD23"};

    dataPiece("Scanner", "A", ":0101FFFE#:0103FFFC#");
    EXPECT_EQ(take(), inOrder);

    // Frames held in the background go before text fed back meanwhile.
    fedBack = false;
    PublicRef::backGround() = true;
    dataPiece("Scanner", "A", ":0101FFFE#");
    dataPiece("Scanner", "A", ":0103FFFC#");
    PublicRef::backGround() = false;
    handler_->willEnterForeground();
    EXPECT_EQ(take(), inOrder);
    // The nested call must leave no half-open state behind once the outer one is done.
    EXPECT_FALSE(handler_->receiveInfos["A"].isReceiving);
}

TEST_F(LinkManager, HeldFramesCostWhatTheyHold) {
    // 1 MB of short frames from one scanner, held in the background.
    constexpr std::size_t kFrames = 100000;
    const std::string battery = ":0101FFFE#";
    PublicRef::backGround() = true;
    // Taken after the test's own setup, so the difference is mostly what holding the frames costs.
    const std::size_t before = link_test::heapInUse();
    for (std::size_t i = 0; i < kFrames; ++i) {
        dataPiece("Scanner", "AA:BB:CC:DD:EE:FF", battery);
    }
    const std::size_t grown = link_test::heapInUse() - before;
    ASSERT_EQ(handler_->heldFrames.size(), kFrames);
    // A reassembly buffer each would be more than 100 MB.
    EXPECT_LT(grown, 3 * kFrames * battery.size());

    std::size_t delivered = 0;
    // Counts instead of recording, so 100000 frames do not add as many strings to events_. The
    // comparison adds 1 for each frame that has both the right identifier and the right bytes.
    handler_->frameBack = [&delivered](const std::string&, const std::string& uuid,
                                       unsigned char* frame, int len) {
        delivered += uuid == "AA:BB:CC:DD:EE:FF" && charToString(frame, len) == "3A0101FFFE23";
    };
    PublicRef::backGround() = false;
    handler_->willEnterForeground();
    EXPECT_EQ(delivered, kFrames);
    EXPECT_TRUE(handler_->heldFrames.empty());
}

TEST_F(LinkManager, HeldFramesPastTheBoundDropTheOldest) {
    // The longest frames (L = 255, 518 characters), numbered in their
    // first data bytes, more than the bound holds.
    constexpr int kLength = 518;
    // The bound divided by the frame length is about how many fit, and 2000 more make sure that a
    // good number must be dropped.
    const int count = static_cast<int>(HeldFrames::kMaxHeldBytes / kLength) + 2000;
    PublicRef::backGround() = true;
    const LogCapture log;
    const std::size_t before = link_test::heapInUse();
    char number[16];
    for (int i = 0; i < count; ++i) {
        std::snprintf(number, sizeof number, "%08X", static_cast<unsigned>(i));
        // 1 + 2 + 8 + 502 + 4 + 1 = 518 characters. The eight digits of the number and the 502
        // zeros are the 255 body bytes.
        dataPiece("Scanner", "A", ":FF" + std::string(number) + std::string(502, '0') + "0000#");
    }
    const std::size_t grown = link_test::heapInUse() - before;
    EXPECT_LE(handler_->heldFrames.heldBytes(), HeldFrames::kMaxHeldBytes);
    // Dropping must stop as soon as the new frame fits, so the total stays within about one frame
    // of the bound.
    EXPECT_GT(handler_->heldFrames.heldBytes(), HeldFrames::kMaxHeldBytes - kLength - 8);
    // The limit allows for a container that keeps up to twice the space it uses.
    EXPECT_LT(grown, 2 * HeldFrames::kMaxHeldBytes + std::size_t{1024} * 1024);
    const std::size_t dropped = handler_->heldFrames.droppedCount();
    EXPECT_GT(dropped, 1000u);
    // Each frame fed in is either still held or counted as dropped.
    EXPECT_EQ(handler_->heldFrames.size() + dropped, static_cast<std::size_t>(count));
    // Said once, not once a dropped frame.
    EXPECT_EQ(log.count(engine::log::Level::Warning, "dropping the oldest"), 1);
    EXPECT_EQ(log.entries().size(), 1u);

    // The newest are delivered, in order.
    std::vector<unsigned> numbers;
    handler_->frameBack = [&numbers](const std::string&, const std::string&, unsigned char* frame,
                                     int len) {
        // 518 characters decode to 518 / 2 + 1 = 260 bytes. The number sits in frame[2] to
        // frame[5], after the mark and the length, highest byte first.
        ASSERT_EQ(len, 260);
        numbers.push_back(static_cast<unsigned>(frame[2]) << 24 | frame[3] << 16 | frame[4] << 8 |
                          frame[5]);
    };
    PublicRef::backGround() = false;
    handler_->willEnterForeground();
    ASSERT_FALSE(numbers.empty());
    // Numbering starts at 0, so with the oldest d frames gone, 0 to d - 1, the first one left
    // carries the number d itself.
    EXPECT_EQ(numbers.front(), dropped);
    EXPECT_EQ(numbers.back(), static_cast<unsigned>(count - 1));
    EXPECT_EQ(numbers.size(), count - dropped);
}

TEST_F(LinkManager, HeldFramesAreDroppedOnReturnWithoutAReceiver) {
    PublicRef::backGround() = true;
    dataPiece("One", "A", ":0101FFFE#");
    // Removed after the frame is held, so the return finds something to deliver and nobody to take
    // it. The frame must not wait for a later receiver.
    handler_->frameBack = nullptr;
    handler_->willEnterForeground();
    EXPECT_TRUE(handler_->heldFrames.empty());
}

TEST_F(LinkManager, SendEncodesTheFrameForTheBridge) {
    // The two checksum bytes are zero here and leave as FFBC: the encoder fills them in. Eight
    // bytes become 14 characters.
    unsigned char frame[] = {0x3A, 0x03, 0x40, 0x00, 0x01, 0x00, 0x00, 0x23};
    EXPECT_TRUE(handler_->sendData("A", frame, 8));
    java_->sendResult = false;
    // Java's refusal comes back to the caller, and the request is not repeated.
    EXPECT_FALSE(handler_->sendData("A", frame, 8));
    EXPECT_EQ(java_->take(),
              (Calls{"sendData :03400001FFBC# 14 A", "sendData :03400001FFBC# 14 A"}));

    // Longer than a request may be: refused without asking Java.
    unsigned char tooLong[frame_codec::kMaxSendFrameBytes + 1] = {0x3A};
    // One byte more than the largest request is enough to be turned down, whatever the content.
    EXPECT_FALSE(handler_->sendData("A", tooLong, frame_codec::kMaxSendFrameBytes + 1));
    EXPECT_TRUE(java_->take().empty());
}

TEST_F(LinkManager, ConnectedIsToldOnTheNextTickDisconnectedAtOnce) {
    connectionReport("Scanner", "A", true);
    EXPECT_TRUE(take().empty());
    // The handler's own state, the stored identifier and BLEReceiver's flag change at the report.
    // What waits for the tick is the callback.
    EXPECT_EQ(handler_->getConnectedUUID(), "A");
    EXPECT_EQ(remembered(), "A");
    EXPECT_TRUE(BLEReceiver::getInstance()->getScanner("A")->isConnected);
    tick();
    EXPECT_EQ(take(), Calls{"state Scanner|A|1"});
    // A second tick shows that the notice is given once and not repeated.
    tick();
    EXPECT_TRUE(take().empty());

    connectionReport("Scanner", "A", false);
    EXPECT_EQ(take(), Calls{"state Scanner|A|0"});
    // The entry stays in the list marked as disconnected, and that is what holds back an automatic
    // reconnect until it is cleaned out.
    EXPECT_EQ(handler_->devices.at(0).state, BLEInfo::kDisconnected);
    EXPECT_EQ(handler_->getConnectedUUID(), "");
    EXPECT_FALSE(BLEReceiver::getInstance()->getScanner("A")->isConnected);
    // Only the user's disconnection forgets the scanner.
    EXPECT_EQ(remembered(), "A");
}

TEST_F(LinkManager, ConnectionLostBeforeItsNoticeIsNeverAnnouncedAsConnected) {
    connectionReport("Scanner", "A", true);
    // The loss is told at once and must also cancel the pending notice. Otherwise the tick would
    // announce a connection that is already gone.
    connectionReport("Scanner", "A", false);
    tick();
    tick();
    EXPECT_EQ(take(), Calls{"state Scanner|A|0"});

    // Another scanner's drop leaves the pending notice of the connected one.
    connectionReport("Scanner", "A", true);
    // The pending notice belongs to A, so a loss reported for B must not cancel it. B's event
    // comes first because it does not wait for the tick.
    connectionReport("Other", "B", false);
    tick();
    EXPECT_EQ(take(), (Calls{"state Other|B|0", "state Scanner|A|1"}));
}

TEST_F(LinkManager, EveryConnectionChangeEmptiesTheSenderQueues) {
    connectionReport("Scanner", "A", true);
    int outcomes = 0;
    BLESender* sender = BLESender::getInstance();
    // Two requests, so that one can still be waiting behind the other when the connection changes.
    sender->sendGetBatteryLevel("A", [&outcomes](bool) { ++outcomes; });
    sender->sendGetBTAddress("A", [&outcomes](bool) { ++outcomes; });
    ASSERT_FALSE(sender->getForegroundQueue().requests.empty());
    connectionReport("Scanner", "A", false);
    EXPECT_TRUE(sender->getForegroundQueue().requests.empty());
    // Emptying the queue must also reset its busy state, or a later request would find it still
    // occupied.
    EXPECT_TRUE(sender->getForegroundQueue().isIdle);
    // The outcome callbacks of discarded requests are not called, so a caller must not count on an
    // answer once the connection changes.
    EXPECT_EQ(outcomes, 0);
}

TEST_F(LinkManager, RememberedScannerIsReconnectedOnSightButNotAfterTheUserDisconnects) {
    ASSERT_TRUE(engine::SettingsStore::getInstance()->setStringForKey(
        BLEHandler::kHaveConnectedUUIDKey, "A"));
    // Empties the log of earlier calls, so the connect stands alone in the check below.
    java_->take();
    // B is not the remembered scanner, so its sighting is passed on without a connect.
    scanResult("Other", "B");
    scanResult("Scanner", "A");
    // The connect goes out before the page hears of the scanner.
    EXPECT_EQ(java_->take(), Calls{"ConnectBLE A"});
    EXPECT_EQ(take(), (Calls{"found B", "found A"}));
    connectionReport("Scanner", "A", true);
    tick();
    take();

    handler_->disconnectDevice("A");
    // The event comes at the call, before Java has confirmed anything, and with an empty name.
    EXPECT_EQ(take(), Calls{"state |A|0"});
    EXPECT_EQ(java_->take(), Calls{"disConnectBLE A"});
    // Forgetting the scanner at this point is what keeps the later sighting from reconnecting it.
    EXPECT_EQ(remembered(), "");
    // Java's confirmation arrives later and produces a second event, this time with the name; it
    // shows up in the last check of the test.
    connectionReport("Scanner", "A", false);
    java_->take();

    scanResult("Scanner", "A");
    EXPECT_EQ(java_->take(), Calls{});
    EXPECT_EQ(take(), (Calls{"state Scanner|A|0", "found A"}));
}

TEST_F(LinkManager, ScannerDroppedByTheLinkIsReconnectedOnceItsEntryIsCleaned) {
    scanResult("Scanner", "A");
    handler_->connectDevice("A");
    connectionReport("Scanner", "A", true);
    connectionReport("Scanner", "A", false);  // out of range
    // Discards the connect that connectDevice asked for, so the checks below see automatic ones
    // alone.
    java_->take();
    scanResult("Scanner", "A");
    EXPECT_EQ(java_->take(), Calls{}) << "still listed as disconnected";
    // With the disconnected entry gone, the next sighting is a new one. The scanner is still
    // remembered, since the link dropped it and not the user.
    handler_->cleanScanDevices();
    scanResult("Scanner", "A");
    EXPECT_EQ(java_->take(), Calls{"ConnectBLE A"});
}

TEST_F(LinkManager, ConnectingBWhileAIsConnectedDisconnectsAFirst) {
    scanResult("One", "A");
    scanResult("Two", "B");
    connectionReport("One", "A", true);
    tick();
    take();
    java_->take();

    handler_->connectDevice("B");
    EXPECT_EQ(take(), Calls{"state |A|0"});
    // The order matters: the old connection is given up before the new one is asked for.
    EXPECT_EQ(java_->take(), (Calls{"disConnectBLE A", "ConnectBLE B"}));
    // A's entry leaves the list as well, so B remains although Java has not yet reported it as
    // connected.
    ASSERT_EQ(handler_->devices.size(), 1u);
    EXPECT_EQ(handler_->devices[0].uuid, "B");
}

TEST_F(LinkManager, CleanKeepsOnlyConnectedScannersAndAnnouncesThem) {
    scanResult("One", "A");
    scanResult("Two", "B");
    scanResult("Three", "C");
    // Sets up the three situations: A was merely seen, B is connected, and C was connected and
    // then lost. Just B may survive.
    connectionReport("Two", "B", true);
    connectionReport("Three", "C", true);
    connectionReport("Three", "C", false);
    tick();
    take();

    handler_->cleanScanDevices();
    ASSERT_EQ(handler_->devices.size(), 1u);
    EXPECT_EQ(handler_->devices[0].uuid, "B");
    // B is announced again although its state has not changed, and at once, without a tick.
    EXPECT_EQ(take(), Calls{"state Two|B|1"});
}

TEST_F(LinkManager, ConnectionReportForAnUnknownScannerAddsIt) {
    connectionReport("Scanner", "A", true);
    ASSERT_EQ(handler_->devices.size(), 1u);
    EXPECT_EQ(handler_->devices[0].scanValue, BLEInfo::kValueFromConnection);
    EXPECT_EQ(handler_->devices[0].state, BLEInfo::kConnected);
    // A loss reported for an unlisted scanner adds no entry, in contrast to a connection.
    connectionReport("Scanner", "Z", false);
    EXPECT_EQ(handler_->devices.size(), 1u);
}

TEST_F(LinkManager, PowerChangeForgetsTheScannersAndPowerOnScansAgain) {
    scanResult("One", "A");
    java_->take();
    power(false);
    EXPECT_TRUE(handler_->devices.empty());
    // Power off clears the list but asks nothing of Java; scanning starts again at power on.
    EXPECT_EQ(java_->take(), Calls{});
    // Fills the list again, so that the emptiness after power on is the work of that report and
    // not a leftover from power off.
    scanResult("One", "A");
    power(true);
    EXPECT_TRUE(handler_->devices.empty());
    EXPECT_EQ(java_->take(), Calls{"startScan"});
}

}  // namespace
