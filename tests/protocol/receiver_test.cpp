/*
 * Feeds raw reply frames to the BLE receiver and checks what it writes into the scanner's record
 * and which callbacks it runs, in which order. A frame goes in through deliver or receiveFrame,
 * completes a waiting request of the sender, and then updates the record, calls back, or both,
 * depending on its code. Receiver and sender are singletons, so the fixture clears callbacks and
 * requests before and after each test and uses a scanner id of its own per test. Later tests cover
 * frames that are short, cut off, wrong about their length or random.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "engine/director.h"
#include "protocol/ble_receiver.h"
#include "protocol/ble_sender.h"
#include "support/fake_bluetooth.h"

namespace {

using protocol_test::deliver;
using protocol_test::FakeBluetooth;
using protocol_test::replyFrame;
using Bytes = std::vector<unsigned char>;

// Every test starts from no callbacks and a fresh scanner record.
class Receiver : public ::testing::Test {
  protected:
    // Clearing comes first, or it would remove the info callback installed next. That callback
    // stores a copy of the record, because the pointer leads to the live one, which later frames
    // change.
    void SetUp() override {
        protocol_test::clearReceiverCallbacks();
        receiver->setGetScannerInfo([this](ScannerInfo* info, char code) {
            infoCodes.push_back(code);
            seen.push_back(*info);
        });
        BLESender::getInstance()->reset();
        // The receiver keeps one record per id, so the test's name in the id keeps values from
        // another test out of this one.
        uuid = std::string("receiver-") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    // The callbacks refer to this fixture and to locals of the test body, so they must not stay in
    // the singleton when a later test delivers frames.
    void TearDown() override {
        protocol_test::clearReceiverCallbacks();
        BLESender::getInstance()->reset();
    }

    ScannerInfo* record() { return receiver->getScanner(uuid); }

    FakeBluetooth java;
    BLEReceiver* receiver = BLEReceiver::getInstance();
    std::string uuid;
    std::vector<int> infoCodes;
    std::vector<ScannerInfo> seen;
};

TEST_F(Receiver, NewRecordHasTheDefaults) {
    const ScannerInfo* info = record();
    EXPECT_TRUE(info->writeEnable);
    EXPECT_EQ(info->autoOffTime, 255);
    EXPECT_EQ(info->temperatureUnit, -1);
    EXPECT_EQ(info->batteryLevel, 0);
    EXPECT_FALSE(info->isConnected);
    EXPECT_TRUE(info->deviceName.empty());
    // In the raw string \n reaches the regex as an escape and matches the real line break between
    // date and time.
    EXPECT_TRUE(std::regex_match(info->dateTime, std::regex(R"(\d\d/\d\d/\d\d\n\d\d:\d\d:\d\d)")));
    // A second lookup gives the same object, which is what lets the tests hold on to the pointer.
    EXPECT_EQ(receiver->getScanner(uuid), info);
}

TEST_F(Receiver, NewRecordTakesThePhoneClockWithTwoDigitYear) {
    engine::setLocalTimeSource([] { return engine::LocalTime{2024, 12, 31, 23, 59, 5}; });
    // The clock is read when a record is created, so the lookup uses an id not seen before while
    // the fixed time is in force. The text is copied before the normal clock is put back, since
    // the source is shared by the whole process.
    const std::string text = receiver->getScanner("clock-" + uuid)->dateTime;
    engine::setLocalTimeSource(nullptr);
    EXPECT_EQ(text, "24/12/31\n23:59:05");
}

TEST_F(Receiver, EachInformationReplyWritesItsFieldThenCallsBack) {
    struct Case {
        unsigned char code;
        Bytes data;
        std::function<void(const ScannerInfo&)> check;
    };
    // Plain numbers are unsigned binary: 0x64 is 100 and 0xF0 is 240, not negative. Date bytes are
    // read digit by digit, so 0x59 is 59. Flags are true for nonzero values, as the 0x05 shows.
    // Pin and name end at the first zero byte, so the '5', '4' and 'x' after it must not appear.
    const Case cases[] = {
        {0x01, {0x64}, [](const auto& i) { EXPECT_EQ(i.batteryLevel, 100); }},
        {0x02, {0x05}, [](const auto& i) { EXPECT_TRUE(i.btStatus); }},
        {0x03,
         {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E},
         [](const auto& i) { EXPECT_EQ(i.btAddress, "001A2B3C4D5E"); }},
        {0x04, {'9', '8', '7', 0, '5', '4'}, [](const auto& i) { EXPECT_EQ(i.pinCode, "987"); }},
        {0x06, {0x00}, [](const auto& i) { EXPECT_FALSE(i.writeEnable); }},
        {0x07,
         {0x24, 0x12, 0x31, 0x23, 0x59, 0x05},
         [](const auto& i) { EXPECT_EQ(i.dateTime, "24/12/31\n23:59:05"); }},
        {0x08,
         {0x01, 0x23, 0x02, 0x05},
         [](const auto& i) {
             // Two bytes per version: the first loses its leading zero, the second keeps it, so
             // 0x01 0x23 is 1.23 and 0x02 0x05 is 2.05.
             EXPECT_EQ(i.firmwareVersion, "1.23");
             EXPECT_EQ(i.firmwareVersion2, "2.05");
         }},
        {0x09,
         {0x10, 0x00, 0x3A, 0x01},  // nibbles above 9 are taken as they are
         [](const auto& i) {
             // Each byte counts as high nibble * 10 + low nibble: 0x10 is 10, and 0x3A is 3 * 10 +
             // 10 = 40.
             EXPECT_EQ(i.hardwareVersion, "10.00");
             EXPECT_EQ(i.hardwareVersion2, "40.01");
         }},
        {0x0A, {0x01}, [](const auto& i) { EXPECT_TRUE(i.soundEnable); }},
        {0x0B, {0xF0}, [](const auto& i) { EXPECT_EQ(i.autoOffTime, 240); }},
        {0x0C,
         {'R', 'F', ' ', '7', 0, 'x'},
         [](const auto& i) { EXPECT_EQ(i.deviceName, "RF 7"); }},
        {0x0D, {0x01}, [](const auto& i) { EXPECT_EQ(i.temperatureUnit, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        seen.clear();
        infoCodes.clear();
        deliver(uuid, replyFrame(c.code, c.data));
        ASSERT_EQ(infoCodes, std::vector<int>{c.code});
        ASSERT_EQ(seen.size(), 1u);
        // The same check runs on the copy taken inside the callback and on the record afterwards:
        // the first shows that the field was written before the call, the second that it stayed.
        c.check(seen[0]);
        c.check(*record());
    }
}

TEST_F(Receiver, BatteryCallbackSeesTheOldLevelAndInfoCallbackTheNew) {
    // A start value other than the 100 in the frame, so that old and new level can be told apart
    // inside the callbacks.
    record()->batteryLevel = 40;
    std::vector<std::string> order;
    receiver->setBatteryLevelBack([&](std::string id, int level, bool warning) {
        EXPECT_EQ(id, uuid);
        EXPECT_EQ(level, 100);
        EXPECT_FALSE(warning);
        EXPECT_EQ(record()->batteryLevel, 40);
        order.push_back("battery");
    });
    // Replaces the fixture's own info callback, so seen and infoCodes stay empty in this test.
    receiver->setGetScannerInfo([&](ScannerInfo* info, char code) {
        EXPECT_EQ(info->batteryLevel, 100);
        EXPECT_EQ(code, 0x01);
        order.push_back("info");
    });
    // Written out by hand: the start byte 0x3A, a length of 2 for code and data, the code 0x01,
    // then the level 0x64 = 100.
    deliver(uuid, {0x3A, 0x02, 0x01, 0x64, 0xFF, 0x99, 0x23});
    EXPECT_EQ(order, (std::vector<std::string>{"battery", "info"}));
}

TEST_F(Receiver, MessagesReachTheirCallbacks) {
    std::vector<std::string> calls;
    receiver->setBatteryLevelBack([&](std::string, int level, bool warning) {
        calls.push_back("battery " + std::to_string(level) + (warning ? " warning" : ""));
    });
    receiver->setMemoryFullBack(
        [&](std::string, double count) { calls.push_back("full " + std::to_string(count)); });
    receiver->setDeleteSuccessBack(
        [&](int value) { calls.push_back("erase " + std::to_string(value)); });
    receiver->setGetTagNumBack([&](int n) { calls.push_back("count " + std::to_string(n)); });
    receiver->setSetBack([&](bool ok) { calls.push_back(ok ? "set ok" : "set failed"); });

    // The codes differ in how they hold numbers. 0x71 and 0x74 use decimal digits: 0x25 is 25, and
    // 0x01 0x05 is 105. 0x72 and 0x05 are binary, high byte first: 0x01 0x02 is 258 and 0x01 0x2C
    // is 300. For the status replies 0 means success.
    deliver(uuid, replyFrame(0x71, {0x25}));
    deliver(uuid, replyFrame(0x72, {0x01, 0x02}));
    deliver(uuid, replyFrame(0x74, {0x01, 0x05}));
    deliver(uuid, replyFrame(0x74, {0x00, 0x00}));
    deliver(uuid, replyFrame(0x05, {0x01, 0x2C}));
    deliver(uuid, replyFrame(0x22, {0x00}));
    deliver(uuid, replyFrame(0x22, {0x01}));
    deliver(uuid, replyFrame(0x20, {0x00}));
    deliver(uuid, replyFrame(0x27, {0x00}));
    deliver(uuid, replyFrame(0x28, {0x00}));  // not a status reply
    deliver(uuid, replyFrame(0x70, {}));
    deliver(uuid, replyFrame(0x99, {0x01}));

    // Twelve frames but nine entries: 0x28, 0x70 and 0x99 reach none of these callbacks. The count
    // given as a double prints with six decimals.
    EXPECT_EQ(calls, (std::vector<std::string>{"battery 25 warning", "full 258.000000", "erase 105",
                                               "erase 0", "count 300", "set ok", "set failed",
                                               "set ok", "set ok"}));
    EXPECT_EQ(record()->lastTagNumber, 300);
    EXPECT_TRUE(infoCodes.empty());  // the count reply has its own callback only
}

TEST_F(Receiver, EveryFrameFirstCompletesTheMatchingRequest) {
    std::vector<std::string> order;
    // The erase request is finished by its own code 0x42, even with no data. The 0x74 report also
    // concerns erasing but has to leave the request waiting, so "report" comes first.
    BLESender::getInstance()->sendEraseAllTagsDataFromMemory(
        uuid, [&](bool ok) { order.push_back(ok ? "erase done" : "erase failed"); });
    receiver->setDeleteSuccessBack([&](int) { order.push_back("report"); });
    deliver(uuid, replyFrame(0x74, {0x00, 0x50}));  // another code: the erase still waits
    deliver(uuid, replyFrame(0x42, {}));
    EXPECT_EQ(order, (std::vector<std::string>{"report", "erase done"}));

    BLESender::getInstance()->sendSetSoundEnable(uuid, true,
                                                 [&](bool) { order.push_back("request"); });
    receiver->setSetBack([&](bool) { order.push_back("setBack"); });
    deliver(uuid, replyFrame(0x24, {0x00}));
    // The list still holds the two erase entries, so only its last two places are compared: the
    // request's own callback must come before the general one.
    EXPECT_EQ(order.back(), "setBack");
    EXPECT_EQ(order[order.size() - 2], "request");
}

TEST_F(Receiver, ReplyTooShortForItsValueChangesNothing) {
    ScannerInfo* info = record();
    // Values that differ from what the filler bytes would give: 0x11 read as a level is 17, not 7,
    // so a stray write would show up.
    info->batteryLevel = 7;
    info->btAddress = "AABBCCDDEEFF";
    info->pinCode = "111111";
    info->dateTime = "before";
    info->firmwareVersion = "0.01";
    info->temperatureUnit = 0;
    const ScannerInfo before = *info;

    // One counter serves all the callbacks, so a single check for zero at the end covers every
    // code in the table.
    int callbacks = 0;
    receiver->setGetScannerInfo([&](ScannerInfo*, char) { ++callbacks; });
    receiver->setBatteryLevelBack([&](std::string, int, bool) { ++callbacks; });
    receiver->setGetTagNumBack([&](int) { ++callbacks; });
    receiver->setSetBack([&](bool) { ++callbacks; });
    receiver->setMemoryFullBack([&](std::string, double) { ++callbacks; });
    receiver->setDeleteSuccessBack([&](int) { ++callbacks; });
    receiver->setGetSomeTagsBack([&](auto...) { ++callbacks; });
    receiver->setTagDatBack([&](std::string, TagData) { ++callbacks; });

    struct Short {
        unsigned char code;
        int dataBytes;  // one fewer than the value needs
    };
    // Short stored-tags replies (0x40, 0x41) are reported with an empty list
    // (tag records tests), a short count as a failed count (below).
    const Short cases[] = {{0x01, 0}, {0x02, 0}, {0x03, 5},  {0x04, 5}, {0x06, 0}, {0x07, 5},
                           {0x08, 3}, {0x09, 3}, {0x0A, 0},  {0x0B, 0}, {0x0D, 0}, {0x21, 0},
                           {0x71, 0}, {0x72, 1}, {0x73, 15}, {0x74, 1}};
    for (const Short& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        const Bytes data(static_cast<std::size_t>(c.dataBytes), 0x11);
        // Well-formed but short, and cut off in the middle of its data.
        Bytes whole = replyFrame(c.code, data);
        deliver(uuid, whole);
        Bytes cut = replyFrame(c.code, Bytes(static_cast<std::size_t>(c.dataBytes) + 20, 0x11));
        // The second form announces 20 bytes more than the first but ends after the 3 header bytes
        // and the short data. For 0x03 that is 8 bytes in all, so the received size has to set the
        // limit and not the length byte.
        cut.resize(3 + static_cast<std::size_t>(c.dataBytes));
        deliver(uuid, cut);
    }
    // A frame without its code byte is nothing at all.
    deliver(uuid, {0x3A, 0x05});
    EXPECT_EQ(callbacks, 0);
    const ScannerInfo& after = *record();
    EXPECT_EQ(after.batteryLevel, before.batteryLevel);
    EXPECT_EQ(after.btAddress, before.btAddress);
    EXPECT_EQ(after.pinCode, before.pinCode);
    EXPECT_EQ(after.dateTime, before.dateTime);
    EXPECT_EQ(after.firmwareVersion, before.firmwareVersion);
    EXPECT_EQ(after.temperatureUnit, before.temperatureUnit);
    EXPECT_EQ(after.lastTagNumber, before.lastTagNumber);
}

TEST_F(Receiver, AShortCountReplyIsAFailedCountThatKeepsTheLastCount) {
    record()->lastTagNumber = 40;
    std::vector<int> counts;
    receiver->setGetTagNumBack([&](int n) { counts.push_back(n); });
    // One byte or none cannot give a two-byte count. The callback still runs, with
    // kCountUnreadable, so that whoever waits for the count gets an answer, while the record keeps
    // 40.
    deliver(uuid, replyFrame(0x05, {0x01}));
    deliver(uuid, replyFrame(0x05, {}));
    EXPECT_EQ(counts,
              (std::vector<int>{BLEReceiver::kCountUnreadable, BLEReceiver::kCountUnreadable}));
    EXPECT_EQ(record()->lastTagNumber, 40);
    // Binary again: 0x00 0x29 is 41, where decimal digits would give 29.
    deliver(uuid, replyFrame(0x05, {0x00, 0x29}));
    EXPECT_EQ(counts.back(), 41);
}

TEST_F(Receiver, NameIsBoundedByTheFrameWhateverLSays) {
    // L claims 200 bytes; only the bytes the frame holds are read.
    Bytes frame{0x3A, 200, 0x0C, 'A', 'B', 'C'};
    deliver(uuid, frame);
    EXPECT_EQ(record()->deviceName, "ABC");
    // An empty name is a valid value and clears the old one. This is why 0x0C is missing from the
    // table of short replies above.
    deliver(uuid, replyFrame(0x0C, {}));
    EXPECT_EQ(record()->deviceName, "");
}

}  // namespace

namespace {

// Every code, every short length, every length byte: frames sized exactly
// to their buffer, so any read past the end is caught by the sanitizer.
TEST_F(Receiver, AnyFrameIsReadWithinItsBuffer) {
    // Callbacks for the stored and live tags are installed too, so that those replies are also
    // taken as far as their callback.
    receiver->setGetSomeTagsBack([](auto...) {});
    receiver->setTagDatBack([](std::string, TagData) {});
    // The fixed seed gives the same bytes on every run, so a failure can be repeated. Unsigned
    // overflow wraps by definition, and the result comes from bit 16 up because the low bits of
    // such a generator repeat quickly.
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<unsigned char>(seed >> 16);
    };
    for (int code = 0; code < 256; ++code) {
        for (int len = 0; len <= 40; ++len) {
            for (const int lengthByte : {0, 1, 7, 20, 132, 255}) {
                // A heap block of exactly len bytes leaves no slack: reading one byte too many
                // leaves the allocation. A vector could hide that in spare capacity.
                auto frame = std::make_unique<unsigned char[]>(static_cast<std::size_t>(len));
                for (int i = 0; i < len; ++i)
                    frame[static_cast<std::size_t>(i)] = next();
                // Length and code are set only where the frame has room for them; shorter frames
                // keep their random bytes. The length byte is mostly wrong on purpose, from 0 to
                // 255 against at most 40 real bytes.
                if (len > 1)
                    frame[1] = static_cast<unsigned char>(lengthByte);
                if (len > 2)
                    frame[2] = static_cast<unsigned char>(code);
                // The empty frame comes as a null pointer with length 0, which the receiver has to
                // accept. Nothing is compared here: the test passes if every call returns without
                // a bad read.
                receiver->receiveFrame("scanner", uuid, len == 0 ? nullptr : frame.get(), len);
            }
        }
    }
    BLESender::getInstance()->resetQueues();
}

}  // namespace
