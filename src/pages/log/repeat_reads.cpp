/*
 * Counts repeated reads of an animal in two independent ways that share the window test and the
 * clamped clock. RepeatMap keeps one hash slot per tag with the state of its current window.
 * RepeatReads keeps a mark just for rows that are repeats and derives each new one from the
 * animal's previous row, which it finds through `animals_`. Its public adding steps refresh the
 * row view before they count, since an earlier first read has its time read back from the log
 * itself. Rows must be counted in log order, as `reads_` serves as the next row number.
 */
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

// SameDay has no length in seconds, so its 0 is not a usable window; inWindow() answers that case
// before it asks here.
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

// A clock set back starts a new window rather than counting backwards.
bool inWindow(RepeatWindow window, std::uint32_t first, std::uint32_t now) {
    if (now < first) {
        return false;
    }
    if (window == RepeatWindow::SameDay) {
        return first / 86400 == now / 86400;
    }
    // The window runs from its first read, not the latest, and its end is exclusive: with five
    // minutes, reads at 1000 and 1299 belong together and one at 1300 starts a new window.
    return now - first < windowSeconds(window);
}

// Times before 2000 become 0 and times past the 32-bit range stay at its maximum, so an odd clock
// cannot wrap round to an unrelated time.
std::uint32_t clampedSeconds(std::int64_t seconds) {
    return static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(seconds, 0, std::numeric_limits<std::uint32_t>::max()));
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
inline bool RepeatMap::sameWindow(std::uint32_t first, std::uint32_t now) const {
    return inWindow(window_, first, now);
}

// Linear probing: from the hashed place onwards, wrapping at the end, until the tag or an empty
// slot turns up. At least one slot must be empty, or the search for a new tag would not end. The
// caller fills an empty slot and counts it in `used_`.
inline RepeatMap::Slot& RepeatMap::slotFor(const TagKey& key) {
    const std::size_t capacity = slots_.size();
    std::size_t at = tag_key::placeOf(key.hash, capacity);
    while (true) {
        Slot& slot = slots_[at];
        if (slot.count == 0 || (slot.number == key.number && slot.length == key.length)) {
            return slot;
        }
        at = at + 1 == capacity ? 0 : at + 1;
    }
}

// Places depend on the capacity, so each used slot is put in anew, its hash computed again because
// slots do not store it. `capacity` must be greater than `used_`.
void RepeatMap::rehash(std::size_t capacity) {
    std::vector<Slot> previous(capacity);
    previous.swap(slots_);
    for (const Slot& slot : previous) {
        if (slot.count != 0) {
            slotFor({slot.number, tag_key::hashOf(slot.number, slot.length), slot.length}) = slot;
        }
    }
}

void RepeatMap::reserve(std::size_t animals) {
    // The inverse of the growth test in add(), rounded up: 100 animals ask for 134 slots, and the
    // hundredth still passes since 400 is not above 402.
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
    // With 300 animals in 1000 slots this leaves 451.
    rehash(std::max(kFirstCapacity, used_ * 3 / 2 + 1));
}

void RepeatMap::clear() {
    slots_.clear();
    slots_.shrink_to_fit();
    used_ = 0;
}

ReadMark RepeatMap::add(const TagData& tag) {
    return add(tag_key::of(tag), tag);
}

inline ReadMark RepeatMap::add(const TagKey& key, const TagData& tag) {
    // Growing comes before the lookup because rehash() would invalidate the slot reference. An
    // empty table gets 64 slots here; the 49th animal makes 196 exceed 192 and takes it to 96.
    if ((used_ + 1) * kFullDenominator > slots_.size() * kFullNumerator) {
        rehash(std::max(kFirstCapacity, slots_.size() * 3 / 2));
    }
    const std::uint32_t now = clampedSeconds(seconds_.of(tag));
    Slot& slot = slotFor(key);
    if (slot.count == 0) {
        ++used_;
        slot = Slot{key.number, now, 1, key.length, 0};
    } else if (sameWindow(slot.firstAt, now)) {
        // The count stays at 65535 rather than wrapping to 0, which would mark the slot as empty
        // and break the probing.
        if (slot.count < std::numeric_limits<std::uint16_t>::max()) {
            ++slot.count;
        }
    } else {
        slot.firstAt = now;
        slot.count = 1;
    }
    return ReadMark{slot.firstAt, slot.count};
}

// --- RepeatReads ---

void RepeatReads::setRows(RowsOf rowsOf) {
    rowsOf_ = std::move(rowsOf);
    clear();
}

void RepeatReads::look() {
    rows_ = rowsOf_ ? rowsOf_() : LogRows{};
    animals_.look(rows_);
}

// The marks depend on the window, so they are dropped, and the animals with them; rebuild() counts
// the existing rows again.
void RepeatReads::setWindow(RepeatWindow window) {
    window_ = window;
    clear();
}

void RepeatReads::setKeepsMarks(bool keep) {
    if (keep != keepsMarks_) {
        keepsMarks_ = keep;
        clear();
    }
}

inline std::uint32_t RepeatReads::secondsOf(const TagData& tag) {
    return clampedSeconds(seconds_.of(tag));
}

inline bool RepeatReads::sameWindow(std::uint32_t first, std::uint32_t now) const {
    return inWindow(window_, first, now);
}

// Gallops from the guess, doubling the step, then searches the bracket by halves. With repeats at
// rows 3, 10, 20, 21 and 40 of 50 reads, row 21 guesses index 2 (row 20), brackets index 3 alone
// and finds it there.
const RepeatReads::RepeatRow* RepeatReads::findRepeat(std::size_t row) const {
    const std::size_t count = repeats_.size();
    if (count == 0) {
        return nullptr;
    }
    // Repeats spread over the rows about evenly: start where the row would
    // be if they did, and widen the step from there until it is passed.
    const std::size_t guess =
        reads_ > 0
            ? std::min<std::size_t>(count - 1, static_cast<std::uint64_t>(row) * count / reads_)
            : count - 1;
    // The first repeat at or past the row lies in [from, to).
    std::size_t from = 0;
    std::size_t to = count;
    if (repeats_[guess].row < row) {
        std::size_t below = guess;  // a repeat before the row
        std::size_t step = 1;
        while (below + step < count && repeats_[below + step].row < row) {
            below += step;
            step *= 2;
        }
        from = below + 1;
        to = std::min(count, below + step + 1);
    } else {
        std::size_t atOrPast = guess;
        std::size_t step = 1;
        while (atOrPast >= step && repeats_[atOrPast - step].row >= row) {
            atOrPast -= step;
            step *= 2;
        }
        from = atOrPast >= step ? atOrPast - step + 1 : 0;
        to = atOrPast + 1;
    }
    const auto found = std::lower_bound(
        repeats_.begin() + static_cast<std::ptrdiff_t>(from),
        repeats_.begin() + static_cast<std::ptrdiff_t>(to), row,
        [](const RepeatRow& repeat, std::size_t wanted) { return repeat.row < wanted; });
    // The end of the bracket is tested first, as it may be the end of `repeats_` and must not be
    // dereferenced.
    return found != repeats_.begin() + static_cast<std::ptrdiff_t>(to) && found->row == row
               ? &*found
               : nullptr;
}

// A row without a kept mark was the first of its window, so its own time is the window's start and
// its count is 1.
inline ReadMark RepeatReads::markBefore(std::uint32_t row) {
    if (const RepeatRow* repeat = findRepeat(row)) {
        return ReadMark{repeat->firstAt, repeat->count};
    }
    const TagData* tag = rows_.at(row);
    return ReadMark{tag != nullptr ? secondsOf(*tag) : 0, 1};
}

// Reads of one animal at 1000, 1100 and 1350 s in a five-minute window give counts 1, 2 and 1: the
// last is 350 s after the first and opens a new window. Only the second is stored. Row numbers
// rise with each call, which keeps `repeats_` sorted for findRepeat().
inline ReadMark RepeatReads::add(const TagKey& key, const TagData& tag) {
    const auto row = static_cast<std::uint32_t>(reads_);
    const std::uint32_t before = animals_.add(key, row);
    ++reads_;
    if (!keepsMarks_) {
        return ReadMark{};
    }
    const std::uint32_t now = secondsOf(tag);
    if (before == AnimalRows::kNoRow) {
        return ReadMark{now, 1};
    }
    const ReadMark previous = markBefore(before);
    if (!sameWindow(previous.firstAt, now)) {
        return ReadMark{now, 1};
    }
    const ReadMark mark{previous.firstAt, previous.count < std::numeric_limits<std::uint32_t>::max()
                                              ? previous.count + 1
                                              : previous.count};
    repeats_.push_back({row, mark.firstAt, mark.count});
    return mark;
}

ReadMark RepeatReads::addRow(const TagData& tag) {
    look();
    return add(tag_key::of(tag), tag);
}

template <typename Rows>
void RepeatReads::addAll(const Rows& rows) {
    // Each slot is looked up a few reads ahead of its turn, so that it is
    // in the cache by then.
    constexpr std::size_t kAhead = 32;
    // A ring of keys: place i % 32 holds the key of read i until its turn, so each tag is hashed
    // once for both the prefetch and the count.
    TagKey ahead[kAhead];
    const std::size_t count = std::size(rows);
    for (std::size_t i = 0; i < count && i < kAhead; ++i) {
        ahead[i] = tag_key::of(tagOf(rows[i]));
        animals_.prefetch(ahead[i]);
    }
    // Nearer its turn, the slot is there and names the row to compare with.
    constexpr std::size_t kRowAhead = kAhead / 4;
    for (std::size_t i = 0; i < count; ++i) {
        // Copied out first, because the next step overwrites this place with the key of read i +
        // 32.
        const TagKey key = ahead[i % kAhead];
        if (i + kAhead < count) {
            ahead[i % kAhead] = tag_key::of(tagOf(rows[i + kAhead]));
            animals_.prefetch(ahead[i % kAhead]);
        }
        if (i + kRowAhead < count) {
            animals_.prefetchRow(ahead[(i + kRowAhead) % kAhead]);
        }
        add(key, tagOf(rows[i]));
    }
}

void RepeatReads::addRows(std::span<const TagData> tags) {
    look();
    addAll(tags);
}

void RepeatReads::rebuild(std::span<const TagItem> rows) {
    clear();
    // The rows given are the ones read back while they are counted; they
    // are the first rows of the log, where the table looks afterwards.
    rows_ = LogRows{rows, {}};
    animals_.look(rows_);
    // Each row could be a different animal, so the row count is the upper bound; fit() gives back
    // the excess afterwards.
    animals_.reserve(rows.size());
    addAll(rows);
    animals_.fit();
}

void RepeatReads::reserve(std::size_t rows) {
    look();
    animals_.reserve(rows);
}

void RepeatReads::done() {
    look();
    animals_.fit();
}

// The window, the marks setting and the row source survive. The cached day in `seconds_` can stay
// too, as it depends on the date alone.
void RepeatReads::clear() {
    animals_.clear();
    repeats_.clear();
    repeats_.shrink_to_fit();
    reads_ = 0;
}

// For a row that is no repeat `firstAt` is 0, not the time of the read, so callers should use it
// only when isRepeat() holds.
ReadMark RepeatReads::markOf(std::size_t index) const {
    if (const RepeatRow* repeat = findRepeat(index)) {
        return ReadMark{repeat->firstAt, repeat->count};
    }
    return ReadMark{};
}

namespace repeat_text {

// 29520 s gives 08:12; whole days drop out first.
std::string clockOf(std::uint32_t seconds) {
    const std::uint32_t ofDay = seconds % 86400;
    return engine::formatString("%02u:%02u", ofDay / 3600, ofDay / 60 % 60);
}

}  // namespace repeat_text
