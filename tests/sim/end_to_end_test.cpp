/*
 * The app's sender, handler and receiver talk to a simulated scanner over a simulated radio, with
 * time moved by hand. A request goes through the sender's queues to the scanner, the reply comes
 * back in pieces to the handler, and the receiver parses it and calls the callback set for it.
 * Separately, the sender reports whether a reply came at all. SetUp leaves one scanner connected;
 * since the app's objects are singletons, TearDown has to undo what a test leaves in them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/settings_store.h"
#include "link/ble_handler.h"
#include "link/frame_codec.h"
#include "link/zet_bluetooth.h"
#include "protocol/ble_receiver.h"
#include "protocol/ble_sender.h"
#include "sim/simulated_radio.h"

namespace {

namespace fs = std::filesystem;
using sim::Fault;

// The app's scanner core against one simulated scanner, connected.
class EndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Each test has a directory of its own, named after it. It is removed before use as well,
        // so files from a run that was cut short do not leak in.
        dir = fs::temp_directory_path() / ("vantrel-sim-" + test);
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::FileUtils::getInstance()->setWritablePath(dir.string() + "/");
        // The store is dropped after the path has changed, so that settings are not carried over
        // from the test before.
        engine::SettingsStore::resetInstance();

        radio = std::make_unique<sim::SimulatedRadio>();
        uuid = "SIM-" + test;
        sim::ScannerState state = sim::defaultScannerState(uuid, "Sim Scanner");
        // Known values, so the decoded texts below can be written out.
        state.btAddress = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
        state.pinCode = "123456";
        scanner = &radio->addScanner(state);
        receiver = BLEReceiver::getInstance();
        handler = BLEHandler::getInstance();
        // The sender outlives each test, so requests and the failure callback of an earlier one
        // are cleared here.
        sender->reset();
        sender->setSendFailedBack({});
        // Reports for other scanners are ignored, which matters where a test adds a second one.
        // The lambda holds this, so TearDown has to remove it.
        handler->setConnectStateBack([this](std::string, std::string id, bool connected) {
            if (id == uuid)
                connectReports.push_back(connected);
        });

        // A scanner has to be found before the test connects to it, and advertising takes
        // simulated time, hence the short run after the scan.
        ZetBlueTooth::getInstance()->doStartScan();
        run(0.1f);
        ASSERT_TRUE(std::any_of(handler->devices.begin(), handler->devices.end(),
                                [&](const BLEInfo& info) { return info.uuid == uuid; }));
        handler->connectDevice(uuid);
        run(0.1f);
        ASSERT_EQ(handler->getConnectedUUID(), uuid);
        ASSERT_TRUE(receiver->getScanner(uuid)->isConnected);
        // The report of this first connection is dropped, so a test sees only the changes it
        // causes.
        connectReports.clear();
    }

    void TearDown() override {
        // Some tests end with the link already down or with another scanner connected, so the
        // state is checked first.
        if (handler->getConnectedUUID() == uuid)
            handler->disconnectDevice(uuid);
        run(0.1f);
        // Callbacks set by a test hold the fixture or locals of the test body. They must not stay
        // in the singletons, where a later test could trigger them.
        handler->setConnectStateBack({});
        receiver->setGetScannerInfo({});
        receiver->setGetSomeTagsBack({});
        receiver->setTagDatBack({});
        receiver->setBatteryLevelBack({});
        receiver->setMemoryFullBack({});
        receiver->setDeleteSuccessBack({});
        receiver->setGetTagNumBack({});
        receiver->reset();
        sender->reset();
        radio.reset();
        // The settings store is dropped before its directory is deleted.
        engine::SettingsStore::resetInstance();
        fs::remove_all(dir);
    }

    // No real time passes: the director is advanced in steps of 1/30 s, so a wait of ten seconds
    // costs only the frames.
    static void run(float seconds) {
        engine::Director::getInstance()->advance(seconds, 1.0f / 30.0f);
    }

    // A request labelled "battery" adds "battery+" when its reply came and "battery-" when it
    // failed. All requests share one list, so it also shows the order in which they finished.
    BLESender::ResultBack outcome(const std::string& label) {
        return [this, label](bool ok) { outcomes.push_back(label + (ok ? "+" : "-")); };
    }

    fs::path dir;
    std::unique_ptr<sim::SimulatedRadio> radio;
    // Owned by the radio, so it is valid only until TearDown resets that.
    sim::SimulatedScanner* scanner = nullptr;
    std::string uuid;
    BLEReceiver* receiver = nullptr;
    BLEHandler* handler = nullptr;
    BLESender* sender = BLESender::getInstance();
    std::vector<bool> connectReports;
    std::vector<std::string> outcomes;
};

TEST_F(EndToEnd, ReadsAllTwelveInformationValues) {
    std::vector<int> codes;
    receiver->setGetScannerInfo([&](ScannerInfo*, char code) { codes.push_back(code); });
    sender->sendGetBatteryLevel(uuid, outcome("battery"));
    sender->sendGetBTStatus(uuid, outcome("status"));
    sender->sendGetBTAddress(uuid, outcome("address"));
    sender->sendGetBTPinCode(uuid, outcome("pin"));
    sender->sendGetWriteEnable(uuid, outcome("write"));
    sender->sendGetDateAndTime(uuid, outcome("clock"));
    sender->sendGetFirmwareVersion(uuid, outcome("firmware"));
    sender->sendGetHardwareVersion(uuid, outcome("hardware"));
    sender->sendGetSoundStatus(uuid, outcome("sound"));
    sender->sendGetAutoOffTimer(uuid, outcome("auto off"));
    sender->sendGetDeviceName(uuid, outcome("name"));
    sender->sendGetTemperatureDiaplayUnit(uuid, outcome("unit"));
    // The requests above wait in a queue and go out one after another, each after the reply to the
    // one before; all twelve fit into this second.
    run(1.0f);

    EXPECT_EQ(outcomes, (std::vector<std::string>{"battery+", "status+", "address+", "pin+",
                                                  "write+", "clock+", "firmware+", "hardware+",
                                                  "sound+", "auto off+", "name+", "unit+"}));
    // The codes come in the order of the requests. There is no 5, because none of these twelve
    // requests is answered with it.
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13}));
    const ScannerInfo& info = *receiver->getScanner(uuid);
    EXPECT_EQ(info.batteryLevel, 87);
    EXPECT_TRUE(info.btStatus);
    EXPECT_EQ(info.btAddress, "001A2B3C4D5E");
    EXPECT_EQ(info.pinCode, "123456");
    EXPECT_TRUE(info.writeEnable);
    // The scanner's clock runs on during the test, so only the 15 characters up to the minutes are
    // compared and the seconds are left out.
    EXPECT_EQ(info.dateTime.substr(0, 15), "24/05/17\n13:45:");
    EXPECT_EQ(info.firmwareVersion, "1.23");
    EXPECT_EQ(info.firmwareVersion2, "2.05");
    EXPECT_EQ(info.hardwareVersion, "3.00");
    EXPECT_EQ(info.hardwareVersion2, "1.10");
    EXPECT_TRUE(info.soundEnable);
    EXPECT_EQ(info.autoOffTime, 60);
    EXPECT_EQ(info.deviceName, "Sim Scanner");
    EXPECT_EQ(info.temperatureUnit, 0);
    EXPECT_EQ(sender->getQueueMode(), BLESender::QueueMode::Idle);
}

TEST_F(EndToEnd, SettingsChangeAndReadBack) {
    std::vector<bool> statuses;
    receiver->setSetBack([&](bool ok) { statuses.push_back(ok); });
    sender->sendSetBTPINCode(uuid, "654321", outcome("pin"));
    sender->sendSetDeviceName(uuid, "Barn door scanner 2", outcome("name"));
    sender->SendSetDateAndTime(uuid, 25, 1, 2, 3, 4, 5, outcome("clock"));
    sender->sendSetSoundEnable(uuid, false, outcome("sound"));
    sender->sendSetWriteEnableOnOff(uuid, false, outcome("write"));
    sender->sendSetTimeOffTime(uuid, 300, outcome("auto off"));
    sender->sendSetTemperatureDisplayUnit(uuid, true, outcome("unit"));
    // Month 13 is refused by the scanner, which gives the single false at the end of the statuses.
    sender->SendSetDateAndTime(uuid, 25, 13, 2, 3, 4, 5, outcome("bad clock"));
    run(1.0f);
    EXPECT_EQ(statuses, (std::vector<bool>{true, true, true, true, true, true, true, false}));
    // Every request got its reply, the refused clock included: the outcome
    // says a reply came, the set-result callback what it said.
    EXPECT_EQ(outcomes, (std::vector<std::string>{"pin+", "name+", "clock+", "sound+", "write+",
                                                  "auto off+", "unit+", "bad clock+"}));

    const sim::ScannerState& state = scanner->state();
    EXPECT_EQ(state.pinCode, "654321");
    // The scanner keeps 16 bytes of a name: "Barn door scanner 2" loses its last three characters.
    EXPECT_EQ(state.name, "Barn door scanne");
    EXPECT_FALSE(state.soundEnable);
    EXPECT_FALSE(state.writeEnable);
    // The time travels as one byte, so 300 arrives as 44.
    EXPECT_EQ(state.autoOffTime, 300 & 0xFF);
    EXPECT_EQ(state.temperatureUnit, 1);

    sender->sendGetDateAndTime(uuid, {});
    sender->sendGetDeviceName(uuid, {});
    run(0.5f);
    // The month is still 01, so the refused clock changed nothing. The seconds are left out again
    // because the clock has moved on since it was set.
    EXPECT_EQ(receiver->getScanner(uuid)->dateTime.substr(0, 15), "25/01/02\n03:04:");
    EXPECT_EQ(receiver->getScanner(uuid)->deviceName, "Barn door scanne");
}

TEST_F(EndToEnd, DownloadsTwentyRecordsInBlocksOfEight) {
    // The records the scanner starts with are removed, so the numbers run from 1 to 20.
    scanner->state().memory.clear();
    scanner->fillMemory(20);
    struct Block {
        int first;
        int count;
        std::vector<TagData> tags;
    };
    std::vector<Block> blocks;
    // The download drives itself: the count reply asks for the first block, and each block's
    // callback asks for the next while the clock runs.
    receiver->setGetTagNumBack([&](int n) {
        EXPECT_EQ(n, 20);
        sender->sendGetEightTagData(uuid, 1, outcome("block"));
    });
    receiver->setGetSomeTagsBack(
        [&](std::string id, unsigned char code, int first, int count, std::vector<TagData> tags) {
            EXPECT_EQ(id, uuid);
            EXPECT_EQ(code, 0x41);
            blocks.push_back({first, count, tags});
            // After the block at 1 comes 9, then 17; 17 + 8 = 25 is past 20, so the chain ends
            // there with a block of four.
            if (first + 8 <= 20)
                sender->sendGetEightTagData(uuid, first + 8, outcome("block"));
        });
    sender->sendGetLastTagNumber(uuid, outcome("count"));
    run(1.0f);

    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].first, 1);
    EXPECT_EQ(blocks[1].first, 9);
    EXPECT_EQ(blocks[2].first, 17);
    EXPECT_EQ(blocks[2].count, 4);
    std::vector<int> numbers;
    for (const Block& block : blocks) {
        for (const TagData& tag : block.tags) {
            numbers.push_back(tag.recordNumber);
            // Record numbers start at 1, so record n lies at index n - 1.
            const auto& raw =
                scanner->state().memory[static_cast<std::size_t>(tag.recordNumber - 1)];
            const ScannerInfo info = *receiver->getScanner(uuid);
            // The scanner's raw bytes go through the same decoder, so this compares what the link
            // carried and does not test the decoding itself.
            const TagData expected = BLEReceiver::decodeTagData(raw.data(), &info);
            EXPECT_EQ(charToString(tag.number, tag.numberLength),
                      charToString(expected.number, expected.numberLength));
            EXPECT_EQ(tag.tagType, expected.tagType);
        }
    }
    std::vector<int> all(20);
    for (int i = 0; i < 20; ++i)
        all[static_cast<std::size_t>(i)] = i + 1;
    EXPECT_EQ(numbers, all);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"count+", "block+", "block+", "block+"}));
    EXPECT_EQ(sender->getQueueMode(), BLESender::QueueMode::Idle);
}

TEST_F(EndToEnd, DroppedReplyTimesOutAndTheQueueMovesOn) {
    scanner->failNext(0x01, Fault::dropReply());
    sender->sendGetBatteryLevel(uuid, outcome("battery"));
    sender->sendGetSoundStatus(uuid, outcome("sound"));
    // A request is given up after about 10 s: nothing has happened at 9.5 s, and by 10.5 s the
    // first has failed and the second has been answered.
    run(9.5f);
    EXPECT_TRUE(outcomes.empty());
    // The scanner has seen one request only, so the second waits until the first is finished or
    // given up.
    EXPECT_EQ(scanner->requests().size(), 1u);
    run(1.0f);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"battery-", "sound+"}));
    EXPECT_EQ(scanner->requests().size(), 2u);
}

TEST_F(EndToEnd, DelayedReplyArrivesLateAndCompletesNothing) {
    scanner->failNext(0x01, Fault::delayed(12.0f));
    sender->sendGetBatteryLevel(uuid, outcome("battery"));
    sender->sendGetSoundStatus(uuid, outcome("sound"));
    // The fault can be set after the request is queued, because the sound request is not sent
    // until the battery request is given up.
    scanner->failNext(0x0A, Fault::delayed(5.0f));
    int batteryReplies = 0;
    receiver->setBatteryLevelBack([&](std::string, int, bool) { ++batteryReplies; });
    // The battery request fails at about 10 s and the sound request goes out then, with its reply
    // due at about 15 s. The battery reply comes at 12 s in between. At 13 s the sound request
    // must therefore still be open, and at 16 s it is answered.
    run(13.0f);
    // The late battery reply is still parsed, but the sound request waits on.
    EXPECT_EQ(batteryReplies, 1);
    EXPECT_EQ(outcomes, std::vector<std::string>{"battery-"});
    run(3.0f);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"battery-", "sound+"}));
}

TEST_F(EndToEnd, DisconnectEmptiesBothQueues) {
    scanner->failNext(0x01, Fault::disconnect());
    sender->sendGetBatteryLevel(uuid, outcome("battery"));
    sender->sendGetSoundStatus(uuid, outcome("sound"));
    sender->sendGetEightTagData(uuid, 1, outcome("block"));
    // The block request waits in the background queue, apart from the other two, so the disconnect
    // has to empty both.
    EXPECT_EQ(sender->getBackgroundQueue().requests.size(), 1u);
    run(0.2f);
    EXPECT_EQ(connectReports, std::vector<bool>{false});
    EXPECT_FALSE(receiver->getScanner(uuid)->isConnected);
    EXPECT_TRUE(sender->getForegroundQueue().requests.empty());
    EXPECT_TRUE(sender->getBackgroundQueue().requests.empty());
    EXPECT_EQ(sender->getQueueMode(), BLESender::QueueMode::Idle);
    // This is longer than the time-out, so it shows that requests dropped by a disconnect do not
    // report later; their callbacks are simply not called.
    run(11.0f);
    EXPECT_TRUE(outcomes.empty());

    // Nothing reaches a scanner that is gone: the link refuses at once.
    int refused = 0;
    sender->setSendFailedBack([&] { ++refused; });
    // Without a link the result callback runs inside this call: the outcome is checked with no
    // time passed in between.
    sender->sendGetBatteryLevel(uuid, outcome("after"));
    EXPECT_EQ(outcomes, std::vector<std::string>{"after-"});
    EXPECT_EQ(refused, 1);
}

TEST_F(EndToEnd, PowerOffDropsTheLinkAndStopsAdvertising) {
    scanner->failNext(0x0A, Fault::powerOff());
    sender->sendGetSoundStatus(uuid, outcome("sound"));
    run(0.2f);
    EXPECT_EQ(connectReports, std::vector<bool>{false});
    EXPECT_FALSE(scanner->isPoweredOn());
    // The list still holds the scanner from the scan in SetUp, so without clearing it the check
    // below would find the old entry.
    handler->cleanScanDevices();
    ZetBlueTooth::getInstance()->doStartScan();
    run(0.2f);
    EXPECT_FALSE(std::any_of(handler->devices.begin(), handler->devices.end(),
                             [&](const BLEInfo& info) { return info.uuid == uuid; }));
    scanner->powerOn();
    ZetBlueTooth::getInstance()->doStartScan();
    run(0.2f);
    // The scanner used last is connected again as soon as it is seen.
    EXPECT_EQ(handler->getConnectedUUID(), uuid);
}

TEST_F(EndToEnd, EraseReportsProgressThenEmptiesTheMemory) {
    std::vector<int> reports;
    receiver->setDeleteSuccessBack([&](int value) { reports.push_back(value); });
    sender->sendEraseAllTagsDataFromMemory(uuid, outcome("erase"));
    run(3.0f);
    EXPECT_EQ(outcomes, std::vector<std::string>{"erase+"});
    // At least one value above zero has to come before the final 0, which stands for the end of
    // the erase. The request itself finishes once, however many reports follow.
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.back(), 0);
    for (std::size_t i = 0; i + 1 < reports.size(); ++i)
        EXPECT_GT(reports[i], 0);
    EXPECT_TRUE(scanner->state().memory.empty());
}

TEST_F(EndToEnd, EraseWithoutTheConfirmationIsRefused) {
    std::vector<int> reports;
    receiver->setDeleteSuccessBack([&](int value) { reports.push_back(value); });
    unsigned char frame[] = {0x3A, 0x05, 0x42, 1, 2, 3, 4, 0, 0, 0x23};
    // The frame is built by hand and sent raw, since the normal erase call would supply the
    // confirmation itself.
    sender->sendData(uuid, frame, sizeof(frame), outcome("erase"));
    run(3.0f);
    EXPECT_EQ(outcomes, std::vector<std::string>{"erase+"});  // the reply came, with a refusal
    EXPECT_TRUE(reports.empty());
    // The records the scanner started with are all still there.
    EXPECT_EQ(scanner->state().memory.size(), 3u);
}

TEST_F(EndToEnd, LiveTagsAndWarnings) {
    std::vector<TagData> live;
    std::vector<std::string> warnings;
    receiver->setTagDatBack([&](std::string id, TagData tag) {
        EXPECT_EQ(id, uuid);
        live.push_back(tag);
    });
    receiver->setBatteryLevelBack([&](std::string, int level, bool warning) {
        warnings.push_back("battery " + std::to_string(level) + (warning ? "!" : ""));
    });
    receiver->setMemoryFullBack([&](std::string, double count) {
        warnings.push_back("full " + std::to_string(int(count)));
    });

    // The position is reported before the first read, so that the tag can carry it.
    radio->reportPosition(47.25, 8.5, 12.0);
    scanner->readTag(
        sim::makeTagRecord(sim::kTypeFdxBWithTemperature, {24, 5, 17, 13, 45, 30}, 0, 123456, 100));
    scanner->sendBatteryLowWarning(15);
    // The capacity is set to the current count, so memory is full when the second tag is read.
    // That tag still reaches the app, and the warning carries the count of 4.
    scanner->state().memoryCapacity = scanner->state().memory.size();
    scanner->readTag(sim::makeTagRecord(sim::kTypeFdxA, {24, 5, 17, 13, 46, 0}, 0, 0x0A1B2C3D4E));
    run(0.5f);

    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(live[0].tagType, 2);
    // This type is shown as decimal digits padded with zeros to twelve; the other type below is
    // shown as ten hexadecimal digits.
    EXPECT_EQ(charToString(live[0].number, live[0].numberLength), "000000123456");
    EXPECT_EQ(live[0].recordNumber, 4);  // stored after the three records already there
    EXPECT_NEAR(live[0].temperature, 34.5f, 1e-4);
    EXPECT_EQ(live[0].latitude, 47.25);
    EXPECT_EQ(live[0].longitude, 8.5);
    EXPECT_EQ(charToString(live[1].number, live[1].numberLength), "0A1B2C3D4E");
    EXPECT_EQ(warnings, (std::vector<std::string>{"battery 15!", "full 4"}));
}

TEST_F(EndToEnd, TextArrivesInPiecesOfTwenty) {
    std::vector<std::size_t> pieces;
    auto& bridge = *ZetBlueTooth::getInstance();
    // The app's own function is kept and called from the replacement, so pieces are counted and
    // still parsed as usual.
    auto original = bridge.getReadDataBackFun();
    bridge.setReadDataBackFun([&](std::string name, std::string id, unsigned char* data, int len) {
        pieces.push_back(static_cast<std::size_t>(len));
        original(name, id, data, len);
    });
    std::vector<std::vector<TagData>> blocks;
    receiver->setGetSomeTagsBack([&](std::string, unsigned char, int, int,
                                     std::vector<TagData> tags) { blocks.push_back(tags); });
    scanner->fillMemory(10);
    sender->sendGetEightTagData(uuid, 1, {});
    run(0.3f);
    // The replacement holds locals of this test, so the original has to be back in the singleton
    // before the test ends.
    bridge.setReadDataBackFun(original);

    // 8 records: L = 132, a text frame of 272 characters.
    ASSERT_EQ(pieces.size(), 14u);
    // 272 = 13 * 20 + 12: thirteen full pieces and a last one of 12 characters.
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i)
        EXPECT_EQ(pieces[i], 20u);
    EXPECT_EQ(pieces.back(), 12u);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].size(), 8u);
}

TEST_F(EndToEnd, CorruptReplyAndLostPieceAreSurvivedByTheTimeOut) {
    std::vector<int> levels;
    receiver->setBatteryLevelBack([&](std::string, int level, bool) { levels.push_back(level); });
    scanner->failNext(0x01, Fault::corrupt());
    sender->sendGetBatteryLevel(uuid, outcome("corrupt"));
    run(0.2f);
    // The app does not test checksums: the changed digit arrives as data.
    EXPECT_EQ(outcomes, std::vector<std::string>{"corrupt+"});
    ASSERT_EQ(levels.size(), 1u);
    // Which value arrives depends on the changed digit, so the check is only that it is not the
    // real 87.
    EXPECT_NE(levels[0], 87);

    // A block of eight records comes in 14 pieces; lose the third.
    std::vector<std::size_t> blocks;
    receiver->setGetSomeTagsBack([&](std::string, unsigned char, int, int,
                                     std::vector<TagData> tags) { blocks.push_back(tags.size()); });
    scanner->fillMemory(10);
    // Pieces are counted from 0 here, so 2 is the third.
    scanner->failNext(0x41, Fault::dropPiece(2));
    sender->sendGetEightTagData(uuid, 1, outcome("lost piece"));
    run(9.5f);
    EXPECT_EQ(outcomes, std::vector<std::string>{"corrupt+"});
    // Before the time-out the handler is still waiting for the rest of the frame, and the request
    // has no outcome.
    EXPECT_TRUE(handler->receiveInfos[uuid].isReceiving);
    run(1.0f);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"corrupt+", "lost piece-"}));
    EXPECT_TRUE(blocks.empty());

    // The part frame left open does not swallow the next reply.
    sender->sendGetEightTagData(uuid, 1, outcome("again"));
    run(0.5f);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"corrupt+", "lost piece-", "again+"}));
    // Only the second download reached the callback, with all eight records; the incomplete one
    // delivered nothing.
    EXPECT_EQ(blocks, std::vector<std::size_t>{8});
    EXPECT_FALSE(handler->receiveInfos[uuid].isReceiving);
}

TEST_F(EndToEnd, SeveralScannersAdvertiseAndOnlyOneIsConnected) {
    sim::SimulatedScanner& second =
        radio->addScanner(sim::defaultScannerState(uuid + "-2", "Second"));
    // The second scanner was added after the scan in SetUp, so another scan is needed to find it.
    ZetBlueTooth::getInstance()->doStartScan();
    run(0.1f);
    ASSERT_TRUE(std::any_of(handler->devices.begin(), handler->devices.end(),
                            [&](const BLEInfo& info) { return info.uuid == second.uuid(); }));
    // Nothing disconnects the first scanner by hand: connecting to the second has to end its link.
    handler->connectDevice(second.uuid());
    run(0.2f);
    EXPECT_EQ(handler->getConnectedUUID(), second.uuid());
    EXPECT_FALSE(scanner->isConnected());
    EXPECT_TRUE(second.isConnected());

    sender->sendGetDeviceName(second.uuid(), outcome("name"));
    run(0.2f);
    EXPECT_EQ(receiver->getScanner(second.uuid())->deviceName, "Second");
    // TearDown closes the link of the first scanner only, so this one is closed here.
    handler->disconnectDevice(second.uuid());
    run(0.1f);
}

}  // namespace

// A host that sleeps until the next thing is due (the desktop's window loop)
// handles each block when its reply arrives: the download takes the
// scanner's own time, one reply delay per request, not a frame more.
TEST_F(EndToEnd, ASleepingLoopWakesForEachReplyAsItArrives) {
    constexpr float kDelay = 0.05f;
    scanner->setLinkDelay(kDelay);
    scanner->state().memory.clear();
    scanner->fillMemory(80);
    int blocks = 0;
    receiver->setGetTagNumBack(
        [&](int /*n*/) { sender->sendGetEightTagData(uuid, 1, outcome("block")); });
    receiver->setGetSomeTagsBack(
        [&](std::string, unsigned char, int first, int, std::vector<TagData>) {
            ++blocks;
            // 80 records make ten blocks; the last starts at 73, since 81 would be past the end.
            if (first + 8 <= 80)
                sender->sendGetEightTagData(uuid, first + 8, outcome("block"));
        });
    engine::Director* director = engine::Director::getInstance();
    sender->sendGetLastTagNumber(uuid, outcome("count"));
    double elapsed = 0;
    int ticks = 0;
    // The limit is in simulated seconds and ends the loop when replies stop coming.
    while (blocks < 10 && elapsed < 5.0) {
        // The loop asks how long it may sleep and then ticks by that same time, so each tick lands
        // where something is due and not on a fixed frame.
        const double dt = director->getIdleWait(1.0);
        director->tick(static_cast<float>(dt));
        elapsed += dt;
        ++ticks;
    }
    ASSERT_EQ(blocks, 10);
    // The count and ten blocks: eleven reply delays.
    EXPECT_NEAR(elapsed, 11 * kDelay, 1e-3);
    EXPECT_LE(ticks, 2 * 11 + 2) << "a tick or two per round trip";
}
