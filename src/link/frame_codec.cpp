/*
 * Converts between byte frames and their hex text, and computes the frame checksum. A byte frame
 * is a start mark, a body, two checksum bytes with the high one first, and an end mark. In text
 * the marks stay single characters and each byte between them becomes two hex digits. Encoding
 * writes a freshly computed checksum; decoding only unpacks, and checkCheckSum is a separate step.
 * Output buffers come from the caller and must already be large enough.
 */
#include "link/frame_codec.h"

char intToChar(int digit) {
    if (digit >= 0 && digit <= 9) {
        return static_cast<char>('0' + digit);
    }
    // Expects 0 to 15; 10 gives 'A' and 15 gives 'F'.
    return static_cast<char>('A' + digit - 10);
}

std::string charToString(const unsigned char* bytes, int len) {
    std::string text;
    if (bytes == nullptr || len <= 0) {
        return text;
    }
    text.reserve(static_cast<std::size_t>(len) * 2);
    for (int i = 0; i < len; ++i) {
        text.push_back(intToChar(bytes[i] >> 4));
        text.push_back(intToChar(bytes[i] & 0x0F));
    }
    return text;
}

namespace frame_codec {

namespace {

// Decodes hex pairs; a character that is not a hex digit takes the value of
// the digit before it (0 at the very start), so damaged text keeps its length.
void decodeHexPairs(const unsigned char* hex, int len, unsigned char* bytes) {
    // Carried across byte boundaries: "1?" decodes to 0x11, and a bad first digit of the next pair
    // would also become 1.
    int previous = 0;
    for (int i = 0; i < len; ++i) {
        int nibble = hexDigitValue(hex[i]);
        if (nibble < 0) {
            nibble = previous;
        }
        previous = nibble;
        if (i % 2 == 0) {
            // The high digit overwrites the whole byte, so the output need not be cleared first.
            bytes[i / 2] = static_cast<unsigned char>(nibble << 4);
        } else {
            bytes[i / 2] = static_cast<unsigned char>(bytes[i / 2] | nibble);
        }
    }
}

void writeHexByte(unsigned char byte, unsigned char* out) {
    out[0] = static_cast<unsigned char>(intToChar(byte >> 4));
    out[1] = static_cast<unsigned char>(intToChar(byte & 0x0F));
}

}  // namespace

int hexDigitValue(unsigned char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

unsigned short frameChecksum(const unsigned char* frame, int n) {
    unsigned sum = 0;
    // The body runs from 1 to n - 4, leaving out both marks and the checksum itself.
    for (int i = 1; i <= n - 4; ++i) {
        sum += frame[i];
    }
    // Two's complement of the sum in 16 bits: a body of 01 02 sums to 3 and gives 0xFFFD. The
    // outer mask turns the 0x10000 of a zero sum into 0.
    return static_cast<unsigned short>((0x10000U - (sum & 0xFFFFU)) & 0xFFFFU);
}

void changeCharToAssic(const unsigned char* frame, int n, unsigned char* text, int& textLen) {
    // Shorter than start mark, checksum and end mark: no text frame.
    if (n < 4) {
        return;
    }
    text[0] = frame[0];
    unsigned char* out = text + 1;
    for (int i = 1; i <= n - 4; ++i, out += 2) {
        writeHexByte(frame[i], out);
    }
    const unsigned short checksum = frameChecksum(frame, n);
    writeHexByte(static_cast<unsigned char>(checksum >> 8), out);
    writeHexByte(static_cast<unsigned char>(checksum & 0xFF), out + 2);
    out[4] = frame[n - 1];
    // Two marks plus two digits for each of the n - 2 bytes between them: n = 6 gives 10
    // characters. A frame that is too short leaves textLen untouched, so callers set it
    // beforehand.
    textLen = 2 * n - 2;
}

void changeAssicToChar(const unsigned char* text, int len, unsigned char* frame, int& frameLen) {
    // Two marks plus whole hex pairs always make an even length; otherwise frameLen keeps the
    // caller's value.
    if (len <= 0 || len % 2 != 0) {
        return;
    }
    frame[0] = text[0];
    // Characters 1 .. len-2 are the hex body; they pair up as (1,2), (3,4) ...
    decodeHexPairs(text + 1, len - 2, frame + 1);
    // The end mark follows the decoded bytes: 10 characters give 4 bytes at 1 to 4, the mark at 5
    // and a frameLen of 6.
    frame[len / 2] = text[len - 1];
    frameLen = len / 2 + 1;
}

void changeAssicToCharEX(const unsigned char* hex, int len, unsigned char* bytes, int& bytesLen) {
    if (len < 0 || len % 2 != 0) {
        return;
    }
    decodeHexPairs(hex, len, bytes);
    bytesLen = len / 2;
}

void changeCharDataToAssic(const unsigned char* bytes, int len, unsigned char* hex, short& sum) {
    unsigned total = 0;
    for (int i = 0; i < len; ++i, hex += 2) {
        writeHexByte(bytes[i], hex);
        total += bytes[i];
    }
    // The plain sum, not its complement as in frameChecksum; from 0x8000 up it reads as negative
    // in a short.
    sum = static_cast<short>(total & 0xFFFFU);
}

void changeLongLongToChar(long long value, unsigned char* digits, int& digitsLen, int width) {
    // Least significant first; a long long has at most 19 decimal digits.
    unsigned char reversed[20];
    int count = 0;
    // Negative values are written as 0.
    unsigned long long rest = value > 0 ? static_cast<unsigned long long>(value) : 0;
    // Runs at least once, so 0 still yields one digit.
    do {
        reversed[count++] = static_cast<unsigned char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);

    if (width > 0) {
        for (int i = 0; i < width; ++i) {
            const int fromLowest = width - 1 - i;
            // Pads with zeros on the left and keeps the lowest digits: at width 4, 42 becomes
            // "0042" and 12345 becomes "2345".
            digits[i] = fromLowest < count ? reversed[fromLowest] : '0';
        }
        digitsLen = width;
        return;
    }
    for (int i = 0; i < count; ++i) {
        digits[i] = reversed[count - 1 - i];
    }
    digitsLen = count;
}

bool checkCheckSum(const unsigned char* frame, int n) {
    // Below three bytes, n - 3 would index before the frame.
    if (n < 3) {
        return false;
    }
    const unsigned short checksum = frameChecksum(frame, n);
    return frame[n - 3] == (checksum >> 8) && frame[n - 2] == (checksum & 0xFF);
}

}  // namespace frame_codec
