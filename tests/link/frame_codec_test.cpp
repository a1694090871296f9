/*
 * Checks the conversion between byte frames and the hex text sent over the link, along with its
 * checksum, plain hex and decimal helpers. A frame is the mark 0x3A, a length byte, the body, two
 * checksum bytes and the mark 0x23; in text each mark stays one character and each other byte
 * becomes two hex digits. The encode and decode helpers wrap the BLEHandler functions, which write
 * into buffers supplied by the caller, and most cases run through them. The round trip ties both
 * directions to frame_codec's length formula.
 */
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "link/ble_handler.h"
#include "link/frame_codec.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A frame of n bytes gives 2n - 2 characters, because the two marks are not doubled: 6 bytes
// become 10. The buffer has room for 2n, and the length reported by the encoder cuts it down.
std::string encode(Bytes frame) {
    std::string text(2 * frame.size(), '?');
    int len = -1;
    BLEHandler::changeCharToAssic(frame.data(), static_cast<int>(frame.size()),
                                  reinterpret_cast<unsigned char*>(text.data()), len);
    text.resize(static_cast<std::size_t>(len));
    return text;
}

// A text of n characters decodes to n / 2 + 1 bytes. The buffer is one byte longer and filled with
// 0xEE, so a test can tell which bytes were written. frameLen goes in with the caller's value,
// which shows whether it was touched.
Bytes decode(const std::string& text, int& frameLen) {
    Bytes frame(text.size() / 2 + 2, 0xEE);
    BLEHandler::changeAssicToChar(reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()), frame.data(), frameLen);
    return frame;
}

struct EncodeCase {
    Bytes frame;
    std::string text;
};

TEST(FrameCodec, EncodesWithAFreshChecksum) {
    // The checksum is 0x10000 minus the sum of the bytes between the start mark and the checksum.
    // For 01 01 the sum is 2, giving FFFE; for 03 40 00 01 it is 0x44, giving FFBC.
    const EncodeCase cases[] = {
        {{0x3A, 0x01, 0x01, 0x00, 0x00, 0x23}, ":0101FFFE#"},
        {{0x3A, 0x03, 0x40, 0x00, 0x01, 0x00, 0x00, 0x23}, ":03400001FFBC#"},
        {{0x3A, 0x07, 0x23, 0x24, 0x05, 0x17, 0x13, 0x45, 0x30, 0x00, 0x00, 0x23},
         ":0723240517134530FF0E#"},
        // Whatever the checksum positions hold is not read.
        {{0x3A, 0x01, 0x01, 0xAB, 0xCD, 0x23}, ":0101FFFE#"},
        // No body: the checksum of nothing.
        {{0x3A, 0x00, 0x00, 0x23}, ":0000#"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encode(c.frame), c.text);
    }
}

TEST(FrameCodec, BodySummingToWholeMultipleGetsZeroChecksum) {
    // 257 bytes of 0xFF and one 0x01 sum to exactly 0x10000.
    Bytes frame{0x3A};
    // 257 * 255 = 65535, and the last byte makes it 65536, whose low 16 bits are zero. The
    // checksum must then be 0000, and the 0x55 bytes placed in its positions must not come
    // through.
    frame.insert(frame.end(), 257, 0xFF);
    frame.push_back(0x01);
    frame.insert(frame.end(), {0x55, 0x55, 0x23});
    const std::string text = encode(frame);
    ASSERT_EQ(text.size(), 2 * frame.size() - 2);
    EXPECT_EQ(text.substr(text.size() - 5), "0000#");
}

TEST(FrameCodec, DecodesTextIntoAFrameWithAValidChecksum) {
    int frameLen = 0;
    const Bytes frame = decode(":0101FFFE#", frameLen);
    ASSERT_EQ(frameLen, 6);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 6), (Bytes{0x3A, 0x01, 0x01, 0xFF, 0xFE, 0x23}));
    EXPECT_TRUE(BLEHandler::checkCheckSum(frame.data(), frameLen));
    // Nothing is written past len/2 + 1 bytes.
    EXPECT_EQ(frame[6], 0xEE);
}

TEST(FrameCodec, OddTextLengthDecodesToNothing) {
    // The values 42 and 7 and the 0xEE bytes are there to be left alone: on an odd length neither
    // the output length nor the buffer changes, so a caller has to set the length beforehand to
    // notice the refusal.
    int frameLen = 42;
    const Bytes frame = decode(":0101FFFE", frameLen);
    EXPECT_EQ(frameLen, 42);
    EXPECT_EQ(frame[0], 0xEE);

    int bytesLen = 7;
    unsigned char bytes[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    BLEHandler::changeAssicToCharEX(reinterpret_cast<const unsigned char*>("ABC"), 3, bytes,
                                    bytesLen);
    EXPECT_EQ(bytesLen, 7);
    EXPECT_EQ(bytes[0], 0xEE);
}

TEST(FrameCodec, LowerCaseAndDamagedDigits) {
    struct Case {
        std::string text;
        Bytes frame;
    };
    // In the second case the G repeats the 0 before it, giving 00, and the inner # and Z both
    // repeat the B of 1B, giving BB. Repetition therefore carries across byte boundaries, and
    // damaged text keeps its length.
    const Case cases[] = {
        {":0a1bFFfe#", {0x3A, 0x0A, 0x1B, 0xFF, 0xFE, 0x23}},
        // A character that is not a hex digit repeats the digit before it.
        {":0G1B#Z3A#", {0x3A, 0x00, 0x1B, 0xBB, 0x3A, 0x23}},
        // The marks are copied as they are.
        {"X0101FFFEY", {'X', 0x01, 0x01, 0xFF, 0xFE, 'Y'}},
    };
    for (const auto& c : cases) {
        int frameLen = 0;
        const Bytes frame = decode(c.text, frameLen);
        ASSERT_EQ(frameLen, static_cast<int>(c.frame.size())) << c.text;
        EXPECT_EQ(Bytes(frame.begin(), frame.begin() + frameLen), c.frame) << c.text;
    }
}

TEST(FrameCodec, EncodeDecodeRoundTripKeepsEveryByte) {
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int body = 1; body <= frame_codec::kMaxSendFrameBytes - 4; body += 3) {
        Bytes frame{0x3A, static_cast<unsigned char>(body)};
        for (int i = 0; i < body; ++i) {  // command and data
            frame.push_back(static_cast<unsigned char>(random()));
        }
        // The checksum bytes are placeholders that the encoder replaces. The whole frame is body +
        // 5 bytes, hence 2 * body + 8 characters.
        frame.insert(frame.end(), {0x00, 0x00, 0x23});
        const std::string text = encode(frame);
        ASSERT_EQ(static_cast<int>(text.size()), frame_codec::textLengthForBodyLength(body));

        int frameLen = 0;
        const Bytes decoded = decode(text, frameLen);
        ASSERT_EQ(frameLen, static_cast<int>(frame.size()));
        EXPECT_TRUE(BLEHandler::checkCheckSum(decoded.data(), frameLen));
        // Equal apart from the checksum the encoder filled in.
        EXPECT_EQ(Bytes(decoded.begin(), decoded.begin() + frameLen - 3),
                  Bytes(frame.begin(), frame.end() - 3));
        EXPECT_EQ(decoded[frameLen - 1], 0x23);
    }
}

TEST(FrameCodec, ChecksumTestRejectsChangedBytes) {
    // 0x03 + 0x40 + 0x00 + 0x01 + 0xFFBC is 0x10000, so the sum comes out as zero; raising one
    // data byte by 1 spoils it.
    Bytes frame{0x3A, 0x03, 0x40, 0x00, 0x01, 0xFF, 0xBC, 0x23};
    EXPECT_TRUE(BLEHandler::checkCheckSum(frame.data(), 8));
    frame[4] = 0x02;
    EXPECT_FALSE(BLEHandler::checkCheckSum(frame.data(), 8));
    const unsigned char empty[] = {0x3A, 0x00, 0x00, 0x23};
    EXPECT_TRUE(BLEHandler::checkCheckSum(empty, 4));
}

TEST(FrameCodec, PlainHexBothWays) {
    unsigned char bytes[3] = {};
    int bytesLen = 0;
    BLEHandler::changeAssicToCharEX(reinterpret_cast<const unsigned char*>("00aBF1"), 6, bytes,
                                    bytesLen);
    EXPECT_EQ(bytesLen, 3);
    EXPECT_EQ(Bytes(bytes, bytes + 3), (Bytes{0x00, 0xAB, 0xF1}));

    const Bytes address{0x00, 0x1A, 0x2B, 0xFF, 0xFF, 0xFF};
    std::string hex(12, '?');
    // The function also gives back the sum of the bytes it converts, here 26 + 43 + 765 = 834.
    short sum = 0;
    BLEHandler::changeCharDataToAssic(address.data(), 6,
                                      reinterpret_cast<unsigned char*>(hex.data()), sum);
    EXPECT_EQ(hex, "001A2BFFFFFF");
    EXPECT_EQ(static_cast<unsigned short>(sum), 0x1A + 0x2B + 3 * 0xFF);
}

TEST(FrameCodec, DecimalDigits) {
    // A width of 0 means as many digits as the value needs. A larger width pads with zeros on the
    // left, and a smaller one keeps the last digits, so 1234 at width 2 is 34. A negative value
    // gives zeros.
    struct Case {
        long long value;
        int width;
        std::string digits;
    };
    const Case cases[] = {
        {0, 0, "0"},
        {0, 3, "000"},
        {985, 6, "000985"},
        {1234, 0, "1234"},
        {1234, 2, "34"},
        // Forty bits set: 1099511627775, thirteen digits; twelve keep the last.
        {(1LL << 40) - 1, 12, "099511627775"},
        {LLONG_MAX, 0, "9223372036854775807"},
        {-5, 3, "000"},
    };
    for (const auto& c : cases) {
        unsigned char digits[32] = {};
        int digitsLen = -1;
        BLEHandler::changeLongLongToChar(c.value, digits, digitsLen, c.width);
        // The string is built from the reported length, so a length that disagrees with the digits
        // fails the comparison.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(digits), static_cast<std::size_t>(digitsLen)),
                  c.digits)
            << c.value << " width " << c.width;
    }
}

TEST(FrameCodec, TagNumbersAsHexText) {
    const unsigned char six[] = {0x00, 0x01, 0x23, 0x45, 0x67, 0x89};
    const unsigned char five[] = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E};
    EXPECT_EQ(charToString(six, 6), "000123456789");
    EXPECT_EQ(charToString(five, 5), "0A1B2C3D4E");
    // A length of zero gives an empty string without an error.
    EXPECT_EQ(charToString(five, 0), "");
    EXPECT_EQ(intToChar(9), '9');
    EXPECT_EQ(intToChar(10), 'A');
    EXPECT_EQ(intToChar(15), 'F');
}

}  // namespace
