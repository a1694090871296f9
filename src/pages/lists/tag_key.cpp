/*
 * Turns a tag number, from a file's text or the scanner's bytes, into one 64-bit key, and a key
 * back into text. Twelve decimal digits become a plain number, ten hex digits a 40-bit number with
 * bit 48 set. The largest decimal key, 999999999999, lies below that bit, so the two kinds never
 * meet.
 */
#include "pages/lists/tag_key.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace tag_key {

namespace {

constexpr std::size_t kNationalDigits = 12;
constexpr std::size_t kIsoDigits = 15;
constexpr std::size_t kFdxaDigits = 10;

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::optional<Key> fromText(std::string_view text) {
    // At most 15 significant characters; longer texts are not tag numbers.
    std::array<char, kIsoDigits> kept{};
    std::size_t count = 0;
    for (const char c : text) {
        if (c == ' ' || c == '-' || c == '\t') {
            continue;
        }
        if (count == kept.size()) {
            return std::nullopt;
        }
        kept[count++] = c;
    }
    const auto digits = std::string_view(kept.data(), count);
    const bool allDecimal =
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Ten characters go on to the hex form even when all are decimal: "1234567890" is read as
    // 0x1234567890.
    if (allDecimal && (count == kNationalDigits || count == kIsoDigits)) {
        Key value = 0;
        // Fifteen digits lose their first three here, so "999 000000000123" and "000000000123"
        // both give 123.
        for (const char c : digits.substr(count - kNationalDigits)) {
            value = value * 10 + static_cast<Key>(c - '0');
        }
        return value;
    }
    if (count == kFdxaDigits) {
        Key value = 0;
        for (const char c : digits) {
            const int nibble = hexValue(c);
            if (nibble < 0) {
                return std::nullopt;
            }
            value = (value << 4) | static_cast<Key>(nibble);
        }
        return kFdxaFlag | value;
    }
    return std::nullopt;
}

std::optional<Key> fromTag(const TagData& tag) {
    if (tag.tagType == 1 || tag.tagType == 2) {
        Key value = 0;
        for (int i = 0; i < 6; ++i) {
            const int high = tag.number[i] >> 4;
            const int low = tag.number[i] & 0x0F;
            if (high > 9 || low > 9) {
                return std::nullopt;
            }
            // Two digits a byte: 0x45 adds 45.
            value = value * 100 + static_cast<Key>(high * 10 + low);
        }
        return value;
    }
    Key value = 0;
    for (int i = 0; i < 5; ++i) {
        // The first byte ends up highest, as in text: bytes 01 23 45 67 89 match "0123456789".
        value = (value << 8) | tag.number[i];
    }
    return kFdxaFlag | value;
}

std::string toText(Key key) {
    char buffer[24];
    if ((key & kFdxaFlag) != 0) {
        // The mask takes the flag off; the padding brings leading zeros back.
        std::snprintf(buffer, sizeof buffer, "%010llX",
                      static_cast<unsigned long long>(key & (kFdxaFlag - 1)));
    } else {
        std::snprintf(buffer, sizeof buffer, "%012llu", static_cast<unsigned long long>(key));
    }
    return buffer;
}

}  // namespace tag_key
