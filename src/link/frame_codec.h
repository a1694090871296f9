#pragma once

#include <string>

// Frames between the app and a scanner. A byte frame is
//   ':' L command data... checksumHigh checksumLow '#'
// where L counts the command and data bytes; its text form writes every byte
// between the marks as two upper-case hex digits, so a text frame is 2n - 2
// characters long (2L + 8). The checksum is the 16-bit two's complement of the
// sum of the length, command and data bytes.
//
// Buffers are the caller's: nothing here allocates, nothing is NUL-terminated
// unless said so. The same routines are reachable as static members of
// BLEHandler.

// One upper-case hex digit: '0'..'9' for 0..9, 'A'.. for 10 and up.
char intToChar(int digit);

// Bytes as upper-case hex, two characters per byte, no separators.
std::string charToString(const unsigned char* bytes, int len);

namespace frame_codec {

// The sender encodes into a 256-character text buffer, so a byte frame that
// goes out has at most 129 bytes.
constexpr int kMaxSendFrameBytes = 129;
constexpr int kSendTextCapacity = 2 * kMaxSendFrameBytes - 2;

// The largest frame a length byte can announce: L = 255.
constexpr int kMaxTextFrameLength = 2 * 255 + 8;

// Text length announced by a length byte: 2L + 8.
constexpr int textLengthForBodyLength(int bodyLength) {
    return 2 * bodyLength + 8;
}

// Value of one hex digit (either case); -1 for any other character.
int hexDigitValue(unsigned char c);

// The checksum of frame bytes 1 .. n-4 (0 when n < 5).
unsigned short frameChecksum(const unsigned char* frame, int n);

// Byte frame of n bytes (n >= 4) to its text frame; writes 2n - 2 characters.
// The checksum is computed afresh; the checksum positions of `frame` are not read.
void changeCharToAssic(const unsigned char* frame, int n, unsigned char* text, int& textLen);

// Text frame of len characters to its byte frame; writes len/2 + 1 bytes.
// Odd (or non-positive) len: nothing is written and frameLen is left alone.
// A character that is not a hex digit repeats the previous digit's value.
void changeAssicToChar(const unsigned char* text, int len, unsigned char* frame, int& frameLen);

// Plain hex (no marks) to bytes; writes len/2 bytes. Odd len: nothing.
void changeAssicToCharEX(const unsigned char* hex, int len, unsigned char* bytes, int& bytesLen);

// Bytes to upper-case hex (2 * len characters, no terminator); `sum` is the
// 16-bit sum of the bytes, not negated.
void changeCharDataToAssic(const unsigned char* bytes, int len, unsigned char* hex, short& sum);

// Decimal digits of `value`, most significant first, as ASCII. With
// width > 0 exactly `width` characters are written: left-padded with '0', or
// only the lowest `width` digits when there are more. With width <= 0 all
// digits are written (at most 19). A negative value is written as 0.
void changeLongLongToChar(long long value, unsigned char* digits, int& digitsLen, int width);

// True when bytes n-3 and n-2 hold the checksum of bytes 1 .. n-4 (n >= 3).
bool checkCheckSum(const unsigned char* frame, int n);

}  // namespace frame_codec
