// Frame codec: any byte frame up to the sender's limit survives
// encode -> decode with a valid checksum, and decoding any text never
// writes past the buffer it was promised.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "link/frame_codec.h"

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

void roundTrip(const std::uint8_t* data, std::size_t size) {
    // Body = command + data bytes; the frame adds ':' L ... cs cs '#'.
    const int maxBody = frame_codec::kMaxSendFrameBytes - 5;
    const int body = static_cast<int>(size < static_cast<std::size_t>(maxBody) ? size : maxBody);
    std::vector<unsigned char> frame(static_cast<std::size_t>(body) + 5);
    frame[0] = ':';
    frame[1] = static_cast<unsigned char>(body);
    if (body > 0)
        std::memcpy(frame.data() + 2, data, static_cast<std::size_t>(body));
    const int n = static_cast<int>(frame.size());
    frame[static_cast<std::size_t>(n - 3)] = 0xA5;  // stale checksum bytes are not read
    frame[static_cast<std::size_t>(n - 2)] = 0x5A;
    frame[static_cast<std::size_t>(n - 1)] = '#';

    std::vector<unsigned char> text(static_cast<std::size_t>(frame_codec::kSendTextCapacity));
    int textLen = 0;
    frame_codec::changeCharToAssic(frame.data(), n, text.data(), textLen);
    check(textLen == 2 * n - 2);
    check(text[0] == ':' && text[static_cast<std::size_t>(textLen - 1)] == '#');
    for (int i = 1; i < textLen - 1; ++i) {
        check(frame_codec::hexDigitValue(text[static_cast<std::size_t>(i)]) >= 0);
    }

    std::vector<unsigned char> decoded(static_cast<std::size_t>(textLen / 2 + 1));
    int decodedLen = 0;
    frame_codec::changeAssicToChar(text.data(), textLen, decoded.data(), decodedLen);
    check(decodedLen == n);
    check(std::memcmp(decoded.data(), frame.data(), static_cast<std::size_t>(n - 3)) == 0);
    check(decoded[static_cast<std::size_t>(n - 1)] == '#');
    check(frame_codec::checkCheckSum(decoded.data(), n));
}

void decodeAnything(const std::uint8_t* data, std::size_t size) {
    if (size > 4096)
        return;
    const int len = static_cast<int>(size);
    // Exactly the sizes the routines promise to write, so ASan sees any overrun.
    std::vector<unsigned char> frame(static_cast<std::size_t>(len / 2 + 1));
    int frameLen = -7;
    frame_codec::changeAssicToChar(data, len, frame.data(), frameLen);
    // An empty text has no marks to copy: nothing decoded, like an odd one.
    check(len % 2 != 0 || len == 0 ? frameLen == -7 : frameLen == len / 2 + 1);

    std::vector<unsigned char> bytes(static_cast<std::size_t>(len / 2) + 1);
    int bytesLen = -7;
    frame_codec::changeAssicToCharEX(data, len, bytes.data(), bytesLen);
    check(len % 2 != 0 ? bytesLen == -7 : bytesLen == len / 2);

    std::vector<unsigned char> hex(2 * size + 1);
    short sum = 0;
    frame_codec::changeCharDataToAssic(data, len, hex.data(), sum);
    check(charToString(data, len).size() == 2 * size);

    if (size >= 9) {
        long long value = 0;
        std::memcpy(&value, data, sizeof value);
        const int width = static_cast<signed char>(data[8]) % 20;
        unsigned char digits[32];
        int digitsLen = 0;
        frame_codec::changeLongLongToChar(value, digits, digitsLen, width);
        check(digitsLen >= 1 && digitsLen <= 20);
        if (width > 0)
            check(digitsLen == width);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    roundTrip(data, size);
    decodeAnything(data, size);
    return 0;
}
