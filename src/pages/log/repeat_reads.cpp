#include "pages/log/repeat_reads.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/string_format.h"
#include "pages/log/read_time.h"

namespace {

constexpr std::size_t kFirstCapacity = 64;
// Grow at 7/8 full by 8/5: right after growing 7/8 · 5/8 ≈ 55 % is used.
constexpr std::size_t kFullNumerator = 7;
constexpr std::size_t kFullDenominator = 8;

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

std::uint32_t clampedSeconds(const TagData& tag) {
    const std::int64_t seconds = read_time::secondsOf(tag);
    return static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(seconds, 0, std::numeric_limits<std::uint32_t>::max()));
}

// A multiplicative hash: the tag numbers of a herd are close together, and
// the product's high bits spread them over the table.
std::uint32_t hashOf(std::uint64_t number, std::uint8_t length) {
    const std::uint64_t mixed =
        (number ^ (static_cast<std::uint64_t>(length) << 56)) * 0x9e3779b97f4a7c15ULL;
    return static_cast<std::uint32_t>(mixed >> 32);
}

// Slot of `hash` in a table of `capacity` slots (below 2^32; not a power of
// two: the table grows by 8/5 to stay dense), without a division.
std::size_t placeOf(std::uint32_t hash, std::size_t capacity) {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * capacity) >> 32);
}

}  // namespace

bool RepeatMap::sameWindow(std::uint32_t first, std::uint32_t now) const {
    // A clock set back starts a new window rather than counting backwards.
    if (now < first) {
        return false;
    }
    if (window_ == RepeatWindow::SameDay) {
        return first / 86400 == now / 86400;
    }
    return now - first < windowSeconds(window_);
}

RepeatMap::Slot& RepeatMap::slotFor(std::uint64_t number, std::uint8_t length) {
    const std::size_t capacity = slots_.size();
    std::size_t at = placeOf(hashOf(number, length), capacity);
    while (true) {
        Slot& slot = slots_[at];
        if (slot.count == 0 || (slot.number == number && slot.length == length)) {
            return slot;
        }
        at = at + 1 == capacity ? 0 : at + 1;
    }
}

void RepeatMap::grow(std::size_t capacity) {
    std::vector<Slot> previous = std::move(slots_);
    slots_.assign(capacity, Slot{});
    for (const Slot& slot : previous) {
        if (slot.count != 0) {
            slotFor(slot.number, slot.length) = slot;
        }
    }
}

void RepeatMap::reserve(std::size_t animals) {
    const std::size_t wanted = animals * kFullDenominator / kFullNumerator + 1;
    if (wanted > slots_.size()) {
        grow(std::max(wanted, kFirstCapacity));
    }
}

void RepeatMap::clear() {
    slots_.clear();
    slots_.shrink_to_fit();
    used_ = 0;
}

ReadMark RepeatMap::add(const TagData& tag) {
    if ((used_ + 1) * kFullDenominator > slots_.size() * kFullNumerator) {
        grow(std::max(kFirstCapacity, slots_.size() * 8 / 5));
    }
    // Only the bytes the record says it uses name the tag.
    const auto length = static_cast<std::uint8_t>(
        std::clamp(tag.numberLength, 0, static_cast<int>(sizeof(tag.number))));
    std::uint64_t number = 0;
    for (std::uint8_t i = 0; i < length; ++i) {
        number = (number << 8) | tag.number[i];
    }
    const std::uint32_t now = clampedSeconds(tag);
    Slot& slot = slotFor(number, length);
    if (slot.count == 0) {
        ++used_;
        slot = Slot{number, now, 1, length, 0};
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

void RepeatReads::setWindow(RepeatWindow window) {
    map_ = RepeatMap(window);
    marks_.clear();
}

const ReadMark& RepeatReads::addRow(const TagData& tag) {
    marks_.push_back(map_.add(tag));
    return marks_.back();
}

void RepeatReads::rebuild(std::span<const TagItem> rows) {
    map_ = RepeatMap(map_.window());
    marks_.clear();
    marks_.reserve(rows.size());
    for (const TagItem& row : rows) {
        marks_.push_back(map_.add(row.tag));
    }
}

void RepeatReads::reserve(std::size_t rows) {
    if (marks_.capacity() < rows) {
        marks_.reserve(std::max(rows, 2 * marks_.capacity()));
    }
}

void RepeatReads::clear() {
    map_ = RepeatMap(map_.window());
    marks_.clear();
    marks_.shrink_to_fit();
}

ReadMark RepeatReads::markOf(std::size_t index) const {
    return index < marks_.size() ? marks_[index] : ReadMark{};
}

namespace repeat_text {

std::string clockOf(std::uint32_t seconds) {
    const std::uint32_t ofDay = seconds % 86400;
    return engine::formatString("%02u:%02u", ofDay / 3600, ofDay / 60 % 60);
}

}  // namespace repeat_text
