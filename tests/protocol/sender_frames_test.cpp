/*
 * Checks the frames BLESender builds in the two forms they take: the bytes kept in the request
 * queue, whose checksum is still zero, and the hex text handed to the fake Java side, whose
 * checksum is filled in. A table pairs builder calls with expected bytes, and textOf turns those
 * bytes into the expected text. The sender is a singleton that waits for a reply before its next
 * request, so the tests that build several frames empty its queues in between. The last tests
 * cover input that is refused before anything is sent.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/director.h"
#include "link/frame_codec.h"
#include "protocol/ble_sender.h"
#include "protocol/command_codes.h"
#include "support/fake_bluetooth.h"

namespace {

using protocol_test::FakeBluetooth;
using protocol_test::textOf;
using Bytes = std::vector<unsigned char>;

// One builder call with the frame it must produce. The std::function hides the different parameter
// lists, so the builders fit one table. The uuid is left open for the test, which checks that it
// reaches the Java side.
struct BuilderCase {
    const char* name;
    std::function<void(BLESender*, const std::string&)> build;
    Bytes frame;  // as built, checksum bytes 0
};

// The erase case takes its four guard bytes from the protocol's own constant, so it checks their
// place after code 0x42 and follows the constant if that changes.
const auto kEraseGuard = command_code::kEraseConfirmation;

std::vector<BuilderCase> builderCases() {
    // The plain queries share one shape: length 1 for the code alone, no data, two checksum bytes
    // and 0x23. The {} in the call passes an empty callback.
    auto get = [](const char* name, auto member, unsigned char code) {
        return BuilderCase{name,
                           [member](BLESender* s, const std::string& u) { (s->*member)(u, {}); },
                           {0x3A, 0x01, code, 0x00, 0x00, 0x23}};
    };
    // Record numbers take two bytes, high byte first: 300 is 0x012C and gives 0x01, 0x2C.
    return {
        get("battery", &BLESender::sendGetBatteryLevel, 0x01),
        get("bt status", &BLESender::sendGetBTStatus, 0x02),
        get("bt address", &BLESender::sendGetBTAddress, 0x03),
        get("pin", &BLESender::sendGetBTPinCode, 0x04),
        get("last tag number", &BLESender::sendGetLastTagNumber, 0x05),
        get("write enable", &BLESender::sendGetWriteEnable, 0x06),
        get("date and time", &BLESender::sendGetDateAndTime, 0x07),
        get("firmware", &BLESender::sendGetFirmwareVersion, 0x08),
        get("hardware", &BLESender::sendGetHardwareVersion, 0x09),
        get("sound", &BLESender::sendGetSoundStatus, 0x0A),
        get("auto off", &BLESender::sendGetAutoOffTimer, 0x0B),
        get("device name", &BLESender::sendGetDeviceName, 0x0C),
        get("temperature unit", &BLESender::sendGetTemperatureDiaplayUnit, 0x0D),
        {"set pin",
         [](BLESender* s, const std::string& u) { s->sendSetBTPINCode(u, "654321", {}); },
         {0x3A, 0x05, 0x21, '6', '5', '4', '3', '2', '1', 0x00, 0x00, 0x23}},
        {"write enable on",
         [](BLESender* s, const std::string& u) { s->sendSetWriteEnableOnOff(u, true, {}); },
         {0x3A, 0x02, 0x22, 0x01, 0x00, 0x00, 0x23}},
        {"write enable off",
         [](BLESender* s, const std::string& u) { s->sendSetWriteEnableOnOff(u, false, {}); },
         {0x3A, 0x02, 0x22, 0x00, 0x00, 0x00, 0x23}},
        {"set clock",
         [](BLESender* s, const std::string& u) {
             // Each number is packed as two decimal digits in one byte: 24 becomes 0x24 (2 * 16 +
             // 4), not 0x18.
             s->SendSetDateAndTime(u, 24, 5, 17, 13, 45, 30, {});
         },
         {0x3A, 0x07, 0x23, 0x24, 0x05, 0x17, 0x13, 0x45, 0x30, 0x00, 0x00, 0x23}},
        {"sound on",
         [](BLESender* s, const std::string& u) { s->sendSetSoundEnable(u, true, {}); },
         {0x3A, 0x02, 0x24, 0x01, 0x00, 0x00, 0x23}},
        {"auto off keeps the low 8 bits",
         [](BLESender* s, const std::string& u) { s->sendSetTimeOffTime(u, 0x1F0, {}); },
         {0x3A, 0x02, 0x25, 0xF0, 0x00, 0x00, 0x23}},
        {"device name",
         [](BLESender* s, const std::string& u) { s->sendSetDeviceName(u, "RF-7", {}); },
         {0x3A, 0x05, 0x26, 'R', 'F', '-', '7', 0x00, 0x00, 0x23}},
        {"device name of 20 bytes is cut to 16",
         [](BLESender* s, const std::string& u) {
             // With 16 characters kept, the length byte is 0x11: 16 plus one for the code.
             s->sendSetDeviceName(u, "ABCDEFGHIJKLMNOPQRST", {});
         },
         {0x3A, 0x11, 0x26, 'A', 'B', 'C', 'D', 'E', 'F',  'G',  'H',
          'I',  'J',  'K',  'L', 'M', 'N', 'O', 'P', 0x00, 0x00, 0x23}},
        {"empty device name",
         [](BLESender* s, const std::string& u) { s->sendSetDeviceName(u, "", {}); },
         {0x3A, 0x01, 0x26, 0x00, 0x00, 0x23}},
        {"temperature unit fahrenheit",
         [](BLESender* s, const std::string& u) { s->sendSetTemperatureDisplayUnit(u, true, {}); },
         {0x3A, 0x02, 0x27, 0x01, 0x00, 0x00, 0x23}},
        {"one tag, record 1",
         [](BLESender* s, const std::string& u) { s->sendGetOneTagData(u, 1, {}); },
         {0x3A, 0x03, 0x40, 0x00, 0x01, 0x00, 0x00, 0x23}},
        {"one tag, record 300",
         [](BLESender* s, const std::string& u) { s->sendGetOneTagData(u, 300, {}); },
         {0x3A, 0x03, 0x40, 0x01, 0x2C, 0x00, 0x00, 0x23}},
        {"eight tags from 65529",
         [](BLESender* s, const std::string& u) { s->sendGetEightTagData(u, 65529, {}); },
         {0x3A, 0x03, 0x41, 0xFF, 0xF9, 0x00, 0x00, 0x23}},
        {"erase",
         [](BLESender* s, const std::string& u) { s->sendEraseAllTagsDataFromMemory(u, {}); },
         {0x3A, 0x05, 0x42, kEraseGuard[0], kEraseGuard[1], kEraseGuard[2], kEraseGuard[3], 0x00,
          0x00, 0x23}},
    };
}

// The sender outlives the tests, so it is reset before and after each one. The fake is a member so
// that it exists before SetUp runs and until after TearDown.
class SenderFrames : public ::testing::Test {
  protected:
    void SetUp() override { sender->reset(); }
    void TearDown() override { sender->reset(); }

    FakeBluetooth java;
    BLESender* sender = BLESender::getInstance();
};

TEST_F(SenderFrames, EveryBuilderSendsItsFrame) {
    for (const BuilderCase& c : builderCases()) {
        SCOPED_TRACE(c.name);
        // No reply comes in this test, so the previous request would stay at the head and hold the
        // next one back. Without the reset the second case would send nothing.
        sender->resetQueues();
        java.sent.clear();
        c.build(sender, "scanner-A");

        ASSERT_EQ(java.sent.size(), 1u);
        EXPECT_EQ(java.sent[0].uuid, "scanner-A");
        // textOf skips the zero checksum bytes and computes the real checksum, so one table row
        // serves this comparison and the one with the queued bytes.
        EXPECT_EQ(java.sent[0].text, textOf(c.frame));

        const RequestQueue& queue =
            c.frame[2] == 0x41 ? sender->getBackgroundQueue() : sender->getForegroundQueue();
        // A sent request stays queued until it is completed. The ASSERT also keeps front() from
        // running on an empty queue.
        ASSERT_EQ(queue.requests.size(), 1u);
        const DataInfos& request = queue.requests.front();
        EXPECT_EQ(Bytes(request.data, request.data + request.len), c.frame);
    }
}

// Spells the text out by hand, so a mistake shared by textOf and the sender would still show. The
// last four digits are the 16-bit two's complement of the byte sum: for 01 01 the sum is 2 and
// 0x10000 - 2 gives FFFE; for 03 40 00 01 it is 0x44, giving FFBC.
TEST_F(SenderFrames, ExampleFramesMatchTheirTextForm) {
    struct Example {
        std::function<void()> build;
        const char* text;
    };
    const Example examples[] = {
        {[&] { sender->sendGetBatteryLevel("u", {}); }, ":0101FFFE#"},
        {[&] { sender->sendGetOneTagData("u", 1, {}); }, ":03400001FFBC#"},
        {[&] { sender->SendSetDateAndTime("u", 24, 5, 17, 13, 45, 30, {}); },
         ":0723240517134530FF0E#"},
    };
    for (const Example& example : examples) {
        sender->resetQueues();
        java.sent.clear();
        example.build();
        ASSERT_EQ(java.sent.size(), 1u);
        EXPECT_EQ(java.sent[0].text, example.text);
    }
}

// The lengths 0, 5 and 7 surround the accepted length 6. A refusal calls the callback once with
// false before the builder returns and queues nothing, so the loop needs no resetQueues.
TEST_F(SenderFrames, PinOfWrongLengthIsRefusedAtOnce) {
    for (const std::string pin : {"", "12345", "1234567"}) {
        SCOPED_TRACE(pin);
        java.sent.clear();
        std::vector<bool> outcomes;
        sender->sendSetBTPINCode("u", pin, [&](bool ok) { outcomes.push_back(ok); });
        EXPECT_TRUE(java.sent.empty());
        EXPECT_EQ(outcomes, std::vector<bool>{false});
        EXPECT_EQ(sender->getQueueMode(), BLESender::QueueMode::Idle);
    }
}

TEST_F(SenderFrames, FrameThatCannotBeARequestIsRefused) {
    // The code is the third byte of a frame, so two bytes cannot hold one.
    const unsigned char tooShort[] = {0x3A, 0x01};
    std::vector<bool> outcomes;
    sender->sendData("u", tooShort, 2, [&](bool ok) { outcomes.push_back(ok); });
    // One byte more than the link sends.
    std::vector<unsigned char> tooLong(frame_codec::kMaxSendFrameBytes + 1, 0x3A);
    sender->sendData("u", tooLong.data(), static_cast<int>(tooLong.size()),
                     [&](bool ok) { outcomes.push_back(ok); });
    EXPECT_EQ(outcomes, (std::vector<bool>{false, false}));
    EXPECT_TRUE(java.sent.empty());
}

}  // namespace
