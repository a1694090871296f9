#include "pages/log/repeat_reads.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string>

#include "engine/string_format.h"

namespace {

constexpr std::size_t kFirstCapacity = 64;
// Grow at 3/4 full by 3/2: right after growing, half the slots are used.
constexpr std::size_t kFullNumerator = 3;
constexpr std::size_t kFullDenominator = 4;

std::uint32_t windowSeconds(RepeatWindow window) {
    switch (window) {
        case RepeatWindow::FiveMinutes:
            return 5 * 60;
        case RepeatWindow::ThirtyMinutes:
            return 30 * 60;
        case RepeatWindow::OneHour:
            return 60 * 60;
        case RepeatWindow::SameDay:
            break;
    }
    return 0;
}

// A multiplicative hash: the tag numbers of a herd are close together, and
// the product's high bits spread them over the table.
std::uint32_t hashOf(std::uint64_t number, std::uint8_t length) {
    const std::uint64_t mixed =
        (number ^ (static_cast<std::uint64_t>(length) << 56)) * 0x9e3779b97f4a7c15ULL;
    return static_cast<std::uint32_t>(mixed >> 32);
}

// Slot of `hash` in a table of `capacity` slots (below 2^32; not a power of
// two: the table grows by 3/2 to stay dense), without a division.
std::size_t placeOf(std::uint32_t hash, std::size_t capacity) {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * capacity) >> 32);
}

const TagData& tagOf(const TagData& tag) {
    return tag;
}
const TagData& tagOf(const TagItem& row) {
    return row.tag;
}

}  // namespace

// The steps of every read are `inline`: the library is built position
// independent, and an out-of-line member would then be a call per read.
inline RepeatMap::Key RepeatMap::keyOf(const TagData& tag) {
    // Only the bytes the record says it uses name the tag, first byte highest.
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

inline bool RepeatMap::sameWindow(std::uint32_t first, std::uint32_t now) const {
    // A clock set back starts a new window rather than counting backwards.
    if (now < first) {
        return false;
    }
    if (window_ == RepeatWindow::SameDay) {
        return first / 86400 == now / 86400;
    }
    return now - first < windowSeconds(window_);
}

inline RepeatMap::Slot& RepeatMap::slotFor(const Key& key) {
    const std::size_t capacity = slots_.size();
    std::size_t at = placeOf(key.hash, capacity);
    while (true) {
        Slot& slot = slots_[at];
        if (slot.count == 0 || (slot.number == key.number && slot.length == key.length)) {
            return slot;
        }
        at = at + 1 == capacity ? 0 : at + 1;
    }
}

void RepeatMap::rehash(std::size_t capacity) {
    std::vector<Slot> previous(capacity);
    previous.swap(slots_);
    for (const Slot& slot : previous) {
        if (slot.count != 0) {
            slotFor({slot.number, hashOf(slot.number, slot.length), slot.length}) = slot;
        }
    }
}

void RepeatMap::reserve(std::size_t animals) {
    const std::size_t wanted = animals * kFullDenominator / kFullNumerator + 1;
    if (wanted > slots_.size()) {
        rehash(std::max(wanted, kFirstCapacity));
    }
}

void RepeatMap::fit() {
    // More than 32 bytes an animal: down to two thirds full.
    if (slots_.size() <= kFirstCapacity || slots_.size() <= 2 * used_) {
        return;
    }
    if (used_ == 0) {
        clear();
        return;
    }
    rehash(std::max(kFirstCapacity, used_ * 3 / 2 + 1));
}

void RepeatMap::clear() {
    slots_.clear();
    slots_.shrink_to_fit();
    used_ = 0;
}

inline void RepeatMap::prefetch(const Key& key) const {
    if (!slots_.empty()) {
        __builtin_prefetch(&slots_[placeOf(key.hash, slots_.size())], 1);
    }
}

ReadMark RepeatMap::add(const TagData& tag) {
    return add(keyOf(tag), tag);
}

inline ReadMark RepeatMap::add(const Key& key, const TagData& tag) {
    if ((used_ + 1) * kFullDenominator > slots_.size() * kFullNumerator) {
        rehash(std::max(kFirstCapacity, slots_.size() * 3 / 2));
    }
    const auto now = static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(seconds_.of(tag), 0, std::numeric_limits<std::uint32_t>::max()));
    Slot& slot = slotFor(key);
    if (slot.count == 0) {
        ++used_;
        slot = Slot{key.number, now, 1, key.length, 0};
    } else if (sameWindow(slot.firstAt, now)) {
        if (slot.count < std::numeric_limits<std::uint16_t>::max()) {
            ++slot.count;
        }
    } else {
        slot.firstAt = now;
        slot.count = 1;
    }
    return ReadMark{slot.firstAt, slot.count};
}

template <typename Tags, typename Back>
void RepeatMap::addAll(const Tags& tags, Back&& back) {
    // Far enough ahead to hide a miss, near enough to stay in the cache.
    constexpr std::size_t kAhead = 32;
    Key ahead[kAhead];
    const std::size_t count = std::size(tags);
    for (std::size_t i = 0; i < count && i < kAhead; ++i) {
        ahead[i] = keyOf(tagOf(tags[i]));
        prefetch(ahead[i]);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const Key key = ahead[i % kAhead];
        if (i + kAhead < count) {
            ahead[i % kAhead] = keyOf(tagOf(tags[i + kAhead]));
            prefetch(ahead[i % kAhead]);
        }
        back(add(key, tagOf(tags[i])));
    }
}

void RepeatReads::setWindow(RepeatWindow window) {
    map_ = RepeatMap(window);
    repeats_.clear();
    rows_ = 0;
}

inline void RepeatReads::keep(const ReadMark& mark) {
    if (mark.isRepeat()) {
        repeats_.push_back({static_cast<std::uint32_t>(rows_), mark.firstAt, mark.count});
    }
    ++rows_;
}

ReadMark RepeatReads::addRow(const TagData& tag) {
    const ReadMark mark = map_.add(tag);
    keep(mark);
    return mark;
}

void RepeatReads::addRows(std::span<const TagData> tags) {
    map_.addAll(tags, [this](const ReadMark& mark) { keep(mark); });
}

void RepeatReads::rebuild(std::span<const TagItem> rows) {
    map_ = RepeatMap(map_.window());
    repeats_.clear();
    rows_ = 0;
    map_.reserve(rows.size());
    map_.addAll(rows, [this](const ReadMark& mark) { keep(mark); });
    map_.fit();
}

void RepeatReads::reserve(std::size_t rows) {
    map_.reserve(rows);
}

void RepeatReads::done() {
    map_.fit();
}

void RepeatReads::clear() {
    map_ = RepeatMap(map_.window());
    repeats_.clear();
    repeats_.shrink_to_fit();
    rows_ = 0;
}

ReadMark RepeatReads::markOf(std::size_t index) const {
    const auto found =
        std::lower_bound(repeats_.begin(), repeats_.end(), index,
                         [](const RepeatRow& repeat, std::size_t row) { return repeat.row < row; });
    if (found == repeats_.end() || found->row != index) {
        return ReadMark{};
    }
    return ReadMark{found->firstAt, found->count};
}

namespace repeat_text {

std::string clockOf(std::uint32_t seconds) {
    const std::uint32_t ofDay = seconds % 86400;
    return engine::formatString("%02u:%02u", ofDay / 3600, ofDay / 60 % 60);
}

}  // namespace repeat_text
