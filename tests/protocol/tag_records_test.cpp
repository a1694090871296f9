/*
 * Checks how BLEReceiver turns 16-byte tag records into TagData and how it reports the replies
 * that carry them. The TagDecode tests call the decoder directly on records from makeRecord. The
 * TagReplies tests wrap such records in frames, send them through the response handler and collect
 * what its callbacks deliver. Much of this concerns how many records a reply yields when its code,
 * length byte, count and real size disagree. The receiver, the scanner data and the position live
 * in singletons and carry over from test to test.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "link/frame_codec.h"
#include "link/gps_manager.h"
#include "protocol/ble_receiver.h"
#include "protocol/ble_sender.h"
#include "support/fake_bluetooth.h"

namespace {

using protocol_test::deliver;
using protocol_test::FakeBluetooth;
using protocol_test::replyFrame;
using Record = std::array<unsigned char, 16>;
using Bytes = std::vector<unsigned char>;

// Record layout: byte 0 is the type, 1 to 6 the date and time as packed decimal digits (24-05-17
// 13:45:30), 7 and 8 the record number with the high byte first, 9 to 13 the tag number and 14 the
// raw temperature. No test looks for the last byte, 0xEE, in the result.
Record makeRecord(unsigned char type, std::array<unsigned char, 5> number,
                  unsigned char temperature = 0, int recordNumber = 1) {
    return {type,
            0x24,
            0x05,
            0x17,
            0x13,
            0x45,
            0x30,
            static_cast<unsigned char>(recordNumber >> 8),
            static_cast<unsigned char>(recordNumber),
            number[0],
            number[1],
            number[2],
            number[3],
            number[4],
            temperature,
            0xEE};
}

// The scanner only supplies the temperature unit here, so a local one is enough.
TagData decode(const Record& r, int unit) {
    ScannerInfo scanner;
    scanner.temperatureUnit = unit;
    return BLEReceiver::decodeTagData(r.data(), &scanner);
}

std::string numberText(const TagData& tag) {
    return charToString(tag.number, tag.numberLength);
}

TEST(TagDecode, TemperatureInEitherUnit) {
    struct Case {
        unsigned char raw;
        int unit;
        float expected;
    };
    // The raw byte counts steps of 0.112 above 23.3 degrees Celsius: 100 gives 23.3 + 11.2 = 34.5.
    // Unit 1 converts to Fahrenheit, 34.5 * 1.8 + 32 = 94.1. The units -1 and 7 leave the value in
    // Celsius, and the tag keeps the unit as it was given.
    const Case cases[] = {
        {0, 0, 23.3f},   {100, 0, 34.5f},    {255, 0, 51.86f}, {0, 1, 73.94f},
        {100, 1, 94.1f}, {255, 1, 125.348f}, {100, -1, 34.5f}, {100, 7, 34.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.raw) << " unit " << c.unit);
        const TagData tag = decode(makeRecord(2, {0, 0, 0, 0, 1}, c.raw), c.unit);
        EXPECT_NEAR(tag.temperature, c.expected, 1e-4);
        EXPECT_EQ(tag.temperatureUnit, c.unit);
    }
    // Exact values: x in single precision and the Fahrenheit step in double
    // rounded to single. Computing all in double changes the first, all in
    // single the second.
    const Case exact[] = {{1, 0, 0x1.76978cp+4f}, {59, 1, 0x1.57566ep+6f}};
    for (const Case& c : exact) {
        SCOPED_TRACE(testing::Message() << "exact " << int(c.raw) << " unit " << c.unit);
        EXPECT_EQ(decode(makeRecord(2, {0, 0, 0, 0, 1}, c.raw), c.unit).temperature, c.expected);
    }
    // Types 1 and 3 yield 999 in place of a temperature, whatever the raw byte and the unit say.
    EXPECT_EQ(decode(makeRecord(1, {0, 0, 0, 0, 1}, 100), 0).temperature, 999.0f);
    EXPECT_EQ(decode(makeRecord(3, {0, 0, 0, 0, 1}, 100), 1).temperature, 999.0f);
}

TEST(TagDecode, TagNumbers) {
    struct Case {
        unsigned char type;
        std::array<unsigned char, 5> bytes;
        const char* text;
        int length;
    };
    // For types 1 and 2 the five bytes are one 40-bit number, high byte first, stored as twelve
    // decimal digits in six bytes: 0x01E240 is 123456. The largest value, 1099511627775, has
    // thirteen digits and so loses its first. Types 3 and 9 keep the five bytes as they are.
    const Case cases[] = {
        {1, {0x00, 0x00, 0x01, 0xE2, 0x40}, "000000123456", 6},
        {2, {0x00, 0x00, 0x01, 0xE2, 0x40}, "000000123456", 6},
        {1, {0xE5, 0x5E, 0xFA, 0xB9, 0x0F}, "985141000463", 6},
        {1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "099511627775", 6},  // the leading 1 is dropped
        {3, {0x0A, 0x1B, 0x2C, 0x3D, 0x4E}, "0A1B2C3D4E", 5},
        {9, {0x01, 0x02, 0x03, 0x04, 0x05}, "0102030405", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TagData tag = decode(makeRecord(c.type, c.bytes), 0);
        EXPECT_EQ(tag.tagType, c.type);
        EXPECT_EQ(tag.numberLength, c.length);
        EXPECT_EQ(numberText(tag), c.text);
        // The byte after the number must be zero for both lengths.
        EXPECT_EQ(tag.number[c.length], 0);
    }
}

TEST(TagDecode, DateRecordNumberAndUntouchedFields) {
    // The record number is plain binary, unlike the date: 0x1234 stays 0x1234, while 0x24 becomes
    // the year 24.
    const TagData tag = decode(makeRecord(1, {0, 0, 0, 0, 1}, 0, 0x1234), 0);
    EXPECT_EQ(tag.year, 24);
    EXPECT_EQ(tag.month, 5);
    EXPECT_EQ(tag.day, 17);
    EXPECT_EQ(tag.hour, 13);
    EXPECT_EQ(tag.minute, 45);
    EXPECT_EQ(tag.second, 30);
    EXPECT_EQ(tag.recordNumber, 0x1234);
    EXPECT_EQ(tag.rowNumber, 0);
    const unsigned char zeros[40] = {};
    EXPECT_EQ(std::memcmp(tag.reserved, zeros, sizeof(zeros)), 0);

    Record odd = makeRecord(1, {0, 0, 0, 0, 1});
    odd[2] = 0x1F;  // nibble above 9: decoded as it is
    // Tens and units are taken without a range check: 1 * 10 + 15 = 25.
    EXPECT_EQ(decode(odd, 0).month, 25);
}

// The only test in this suite that reports a position.
TEST(TagDecode, StampedWithThePositionAtDecodingTime) {
    const Record r = makeRecord(1, {0, 0, 0, 0, 1});
    // Expects zeros, so no earlier test in the same process may have set a position. The one set
    // below is not taken back and stays for the tests that follow.
    const TagData before = decode(r, 0);
    EXPECT_EQ(before.longitude, 0.0);
    EXPECT_EQ(before.latitude, 0.0);
    EXPECT_EQ(before.positionExtra, 0.0);

    GPSManager::getInstance()->setGPS(47.5, 8.25, 410.0);
    // The same record decodes to another position, so the position comes from the GPS manager and
    // not from the record. The values are exact in binary, which allows EXPECT_EQ.
    const TagData after = decode(r, 0);
    EXPECT_EQ(after.latitude, 47.5);
    EXPECT_EQ(after.longitude, 8.25);
    EXPECT_EQ(after.positionExtra, 410.0);
}

class TagReplies : public ::testing::Test {
  protected:
    // Clears the receiver first, then installs the two callbacks under test, which write into this
    // fixture. The sender is reset so that no request of an earlier test is still waiting when
    // replies arrive.
    void SetUp() override {
        protocol_test::clearReceiverCallbacks();
        receiver->setGetSomeTagsBack([this](std::string id, unsigned char code, int first,
                                            int count, std::vector<TagData> tags) {
            replies.push_back({id, code, first, count, std::move(tags)});
        });
        receiver->setTagDatBack([this](std::string id, TagData tag) {
            live.push_back(tag);
            EXPECT_EQ(id, uuid);
        });
        BLESender::getInstance()->reset();
    }
    // The callbacks capture this fixture and must be gone before it is destroyed.
    void TearDown() override { protocol_test::clearReceiverCallbacks(); }

    struct Reply {
        std::string uuid;
        unsigned char code;
        int first;
        int count;
        std::vector<TagData> tags;
    };

    // Builds the data of a block reply: first record number, high byte first, then the count byte,
    // then the records numbered from there on. The count is independent of the records added, so a
    // test can make the two disagree.
    static Bytes block(int first, int records, int count) {
        Bytes data{static_cast<unsigned char>(first >> 8), static_cast<unsigned char>(first),
                   static_cast<unsigned char>(count)};
        for (int i = 0; i < records; ++i) {
            const Record r =
                makeRecord(1, {0, 0, 0, 0, static_cast<unsigned char>(i)}, 0, first + i);
            data.insert(data.end(), r.begin(), r.end());
        }
        return data;
    }

    FakeBluetooth java;
    BLEReceiver* receiver = BLEReceiver::getInstance();
    std::string uuid = "tag-scanner";
    std::vector<Reply> replies;
    std::vector<TagData> live;
};

TEST_F(TagReplies, BlocksYieldTheRecordsThatStartBelowL) {
    struct Case {
        unsigned char code;
        int records;
        int expected;
    };
    // L is 1 for the code, 3 for the header and 16 for each record: 132 for eight records, 20 for
    // one. Code 0x40 yields one record at most, even when two are present.
    const Case cases[] = {{0x41, 8, 8}, {0x41, 2, 2}, {0x41, 0, 0},
                          {0x40, 1, 1}, {0x40, 0, 0}, {0x40, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.code) << " with " << c.records);
        replies.clear();
        deliver(uuid, replyFrame(c.code, block(300, c.records, 5)));
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].uuid, uuid);
        EXPECT_EQ(replies[0].code, c.code);
        EXPECT_EQ(replies[0].first, 300);
        // The count is passed on as the header states it; it does not limit or extend the tags,
        // which number 8, 2, 1 or 0 here.
        EXPECT_EQ(replies[0].count, 5);
        ASSERT_EQ(replies[0].tags.size(), static_cast<std::size_t>(c.expected));
        for (int i = 0; i < c.expected; ++i)
            EXPECT_EQ(replies[0].tags[i].recordNumber, 300 + i);
    }
}

TEST_F(TagReplies, EachParserReadsItsOwnNumberOfRecordsWhateverTheCodeByte) {
    using Parser = void (BLEReceiver::*)(const std::string&, const unsigned char*, int);
    struct Case {
        Parser parser;
        unsigned char code;
        std::size_t expected;
    };
    // The codes are swapped on purpose. The parser decides how many of the three records are read,
    // while the code byte is only passed on to the callback.
    const Case cases[] = {{&BLEReceiver::ReceiveOneTagData, 0x41, 1},
                          {&BLEReceiver::ReceiveEightTagData, 0x40, 3}};
    // Through a local: GCC's alignment check misreads `member->*pointer`.
    BLEReceiver* const target = receiver;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << int(c.code));
        replies.clear();
        const Bytes frame = replyFrame(c.code, block(7, 3, 3));
        (target->*c.parser)(uuid, frame.data(), static_cast<int>(frame.size()));
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].code, c.code);
        EXPECT_EQ(replies[0].tags.size(), c.expected);
    }
}

TEST_F(TagReplies, LengthBelowTwentyYieldsAnEmptyListStillReported) {
    Bytes frame = replyFrame(0x41, block(1, 1, 1));
    // One record needs L = 20, as replyFrame has set it. At 19 the record does not count although
    // its bytes are in the buffer.
    frame[1] = 19;
    deliver(uuid, frame);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].tags.empty());
}

TEST_F(TagReplies, ReplyTooShortForItsHeaderIsStillReportedEmpty) {
    struct Case {
        unsigned char code;
        Bytes data;
        int first;
        int count;
    };
    // A field the data does not fully cover is reported as 0. With the single byte 0x01 the next
    // byte in the buffer is the checksum's 0xFF; taking it in would give 0x01FF = 511 instead of
    // 0.
    const Case cases[] = {{0x41, {}, 0, 0},
                          {0x41, {0x01}, 0, 0},
                          {0x40, {0x01, 0x2C}, 300, 0},
                          {0x41, {0x01, 0x2C, 0x05}, 300, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.code) << " with " << c.data.size() << " bytes");
        replies.clear();
        deliver(uuid, replyFrame(c.code, c.data));
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].uuid, uuid);
        EXPECT_EQ(replies[0].code, c.code);
        EXPECT_EQ(replies[0].first, c.first);
        EXPECT_EQ(replies[0].count, c.count);
        EXPECT_TRUE(replies[0].tags.empty());
    }
}

TEST_F(TagReplies, RecordsPastTheEndOfTheFrameAreNotRead) {
    // L = 132 announces eight records; the frame holds two and a half.
    Bytes frame = replyFrame(0x41, block(1, 8, 8));
    // Six bytes up to and including the count, two whole records and half of a third make 46. The
    // third record starts at 38 and would end at 54, so it is dropped and not read in part.
    frame.resize(6 + 2 * 16 + 8);
    deliver(uuid, frame);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].tags.size(), 2u);
}

TEST_F(TagReplies, LiveReadUsesTheScannerUnitAtArrival) {
    // The scanner entry belongs to the receiver and keeps its unit between tests, so a known value
    // is set first.
    receiver->getScanner(uuid)->temperatureUnit = -1;
    const Record r = makeRecord(2, {0, 0, 0, 0, 1}, 100);
    deliver(uuid, replyFrame(0x73, Bytes(r.begin(), r.end())));
    // The reply to the unit query stores 1 for this scanner. The same record bytes sent before and
    // after it therefore give 34.5 and 94.1.
    deliver(uuid, replyFrame(0x0D, {0x01}));
    deliver(uuid, replyFrame(0x73, Bytes(r.begin(), r.end())));
    ASSERT_EQ(live.size(), 2u);
    EXPECT_NEAR(live[0].temperature, 34.5f, 1e-4);
    // The first tag was decoded on arrival and is not converted when the unit changes later.
    EXPECT_EQ(live[0].temperatureUnit, -1);
    EXPECT_NEAR(live[1].temperature, 94.1f, 1e-4);
    EXPECT_EQ(live[1].temperatureUnit, 1);
}

}  // namespace
