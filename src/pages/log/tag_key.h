#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "protocol/tag_data.h"

// What names an animal in the log: the bytes of its number the record says
// it uses, first byte highest, and how many they are.
struct TagKey {
    std::uint64_t number = 0;
    std::uint32_t hash = 0;
    std::uint8_t length = 0;

    bool sameAnimal(const TagKey& other) const {
        return number == other.number && length == other.length;
    }
};

namespace tag_key {

// A multiplicative hash: the tag numbers of a herd are close together, and
// the product's high bits spread them over a table.
inline std::uint32_t hashOf(std::uint64_t number, std::uint8_t length) {
    const std::uint64_t mixed =
        (number ^ (static_cast<std::uint64_t>(length) << 56)) * 0x9e3779b97f4a7c15ULL;
    return static_cast<std::uint32_t>(mixed >> 32);
}

inline TagKey of(const TagData& tag) {
    const auto length = static_cast<std::uint8_t>(
        std::clamp(tag.numberLength, 0, static_cast<int>(sizeof(tag.number))));
    static_assert(sizeof(tag.number) == sizeof(std::uint64_t));
    if (length == 0) {
        return {0, hashOf(0, 0), 0};
    }
    std::uint64_t raw = 0;
    std::memcpy(&raw, tag.number, sizeof raw);
    if constexpr (std::endian::native == std::endian::little) {
        raw = __builtin_bswap64(raw);
    }
    const std::uint64_t number = raw >> (8 * (sizeof raw - length));
    return {number, hashOf(number, length), length};
}

// Slot of `hash` in a table of `capacity` slots (below 2^32; not a power of
// two, so that a table can grow by 3/2 and stay dense), without a division.
inline std::size_t placeOf(std::uint32_t hash, std::size_t capacity) {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * capacity) >> 32);
}

}  // namespace tag_key
