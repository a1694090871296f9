#include "pages/log/animal_rows.h"

#include <algorithm>

namespace {

constexpr std::size_t kFirstCapacity = 64;
// Grow at 7/8 full by 3/2. A probe reads a byte a slot, so a full table
// costs a few bytes of a cache line, not a row per slot.
constexpr std::size_t kFullNumerator = 7;
constexpr std::size_t kFullDenominator = 8;

}  // namespace

inline std::uint8_t AnimalRows::hashByteOf(const TagKey& key) {
    // The low byte: the slot's place comes from the high bits.
    const auto byte = static_cast<std::uint8_t>(key.hash & 0xFFu);
    return byte == 0 ? 1 : byte;
}

inline bool AnimalRows::rowReads(std::uint32_t row, const TagKey& key) const {
    const TagData* tag = rowAt_ ? rowAt_(row) : nullptr;
    return tag != nullptr && tag_key::of(*tag).sameAnimal(key);
}

inline std::size_t AnimalRows::slotOf(const TagKey& key) const {
    const std::size_t capacity = hashBytes_.size();
    const std::uint8_t byte = hashByteOf(key);
    std::size_t at = tag_key::placeOf(key.hash, capacity);
    while (true) {
        const std::uint8_t here = hashBytes_[at];
        if (here == 0 || (here == byte && rowReads(rows_[at], key))) {
            return at;
        }
        at = at + 1 == capacity ? 0 : at + 1;
    }
}

void AnimalRows::rehash(std::size_t capacity) {
    std::vector<std::uint8_t> oldBytes(capacity, 0);
    std::vector<std::uint32_t> oldRows(capacity);
    oldBytes.swap(hashBytes_);
    oldRows.swap(rows_);
    used_ = 0;
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = 0; i < oldBytes.size(); ++i) {
        // Rows are read in slot order, which is no order: each one is
        // asked for a few slots ahead.
        if (i + kAhead < oldBytes.size() && oldBytes[i + kAhead] != 0 && rowAt_) {
            if (const TagData* ahead = rowAt_(oldRows[i + kAhead])) {
                __builtin_prefetch(&ahead->numberLength);
                __builtin_prefetch(ahead->number);
            }
        }
        if (oldBytes[i] == 0) {
            continue;
        }
        // The place needs the whole hash, which only the row has. A row
        // gone from under the table takes its animal with it.
        const TagData* tag = rowAt_ ? rowAt_(oldRows[i]) : nullptr;
        if (tag == nullptr) {
            continue;
        }
        const TagKey key = tag_key::of(*tag);
        const std::size_t at = slotOf(key);
        if (hashBytes_[at] == 0) {
            hashBytes_[at] = hashByteOf(key);
            rows_[at] = oldRows[i];
            ++used_;
        }
    }
}

void AnimalRows::reserve(std::size_t animals) {
    const std::size_t wanted = animals * kFullDenominator / kFullNumerator + 1;
    if (wanted > hashBytes_.size()) {
        rehash(std::max(wanted, kFirstCapacity));
    }
}

void AnimalRows::fit() {
    // Refitting reads a row per animal: worth it only for room well past
    // the animals' (a reserve for records that were mostly repeats).
    if (hashBytes_.size() <= kFirstCapacity || hashBytes_.size() <= 4 * used_) {
        return;
    }
    if (used_ == 0) {
        clear();
        return;
    }
    rehash(std::max(kFirstCapacity, used_ * 3 / 2 + 1));
}

void AnimalRows::clear() {
    hashBytes_.clear();
    hashBytes_.shrink_to_fit();
    rows_.clear();
    rows_.shrink_to_fit();
    used_ = 0;
}

void AnimalRows::prefetch(const TagKey& key) const {
    if (!hashBytes_.empty()) {
        const std::size_t at = tag_key::placeOf(key.hash, hashBytes_.size());
        __builtin_prefetch(&hashBytes_[at], 1);
        __builtin_prefetch(&rows_[at], 1);
    }
}

void AnimalRows::prefetchRow(const TagKey& key) const {
    if (hashBytes_.empty() || !rowAt_) {
        return;
    }
    const std::size_t capacity = hashBytes_.size();
    const std::uint8_t byte = hashByteOf(key);
    std::size_t at = tag_key::placeOf(key.hash, capacity);
    // The first slot of the run with the animal's hash byte: mostly its own.
    for (int step = 0; step < 8 && hashBytes_[at] != 0; ++step) {
        if (hashBytes_[at] == byte) {
            if (const TagData* tag = rowAt_(rows_[at])) {
                // The line of the number, not of the record's start.
                __builtin_prefetch(&tag->numberLength);
                __builtin_prefetch(tag->number);
            }
            return;
        }
        at = at + 1 == capacity ? 0 : at + 1;
    }
}

std::uint32_t AnimalRows::add(const TagKey& key, std::uint32_t row) {
    if ((used_ + 1) * kFullDenominator > hashBytes_.size() * kFullNumerator) {
        rehash(std::max(kFirstCapacity, hashBytes_.size() * 3 / 2));
    }
    const std::size_t at = slotOf(key);
    if (hashBytes_[at] == 0) {
        hashBytes_[at] = hashByteOf(key);
        rows_[at] = row;
        ++used_;
        return kNoRow;
    }
    const std::uint32_t before = rows_[at];
    rows_[at] = row;
    return before;
}
