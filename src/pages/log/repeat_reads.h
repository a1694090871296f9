#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "pages/log/animal_rows.h"
#include "pages/log/read_time.h"
#include "pages/log/tag_key.h"
#include "protocol/tag_data.h"
#include "views/tag_item.h"

// Repeated reads of one animal: which read of the log is the second, third,
// ... read of its tag within a time window, and when the first one was.
// Built in the same pass that gives the log its rows and kept up by every
// live tag, each step O(1).

enum class RepeatMode { EveryRead = 0, Mark = 1, Alert = 2 };
enum class RepeatWindow { FiveMinutes = 0, ThirtyMinutes = 1, OneHour = 2, SameDay = 3 };

// What the log knows of one read: the count is 1 for the first read of the
// tag in its window, 2 for the one after, and so on; `firstAt` is the first
// read's time (seconds from 2000-01-01 on the scanner's clock).
struct ReadMark {
    std::uint32_t firstAt = 0;
    std::uint32_t count = 1;
    bool isRepeat() const { return count > 1; }
};

// Tag number → the first read of its current window and the reads since.
// Open addressing in one flat array of 16-byte slots, at most 3/4 full (so
// a new number finds its slot in a few probes) and, outside a reserve, at
// least half full, so a distinct animal costs at most 32 bytes.
class RepeatMap {
  public:
    explicit RepeatMap(RepeatWindow window = RepeatWindow::FiveMinutes) : window_(window) {}

    // Counts a read and tells which read of its window it is.
    ReadMark add(const TagData& tag);
    void clear();
    // Room for `animals` without growing (an upper bound, e.g. the records
    // about to be read); fit() gives back what the animals do not need.
    void reserve(std::size_t animals);
    void fit();

    std::size_t animals() const { return used_; }
    std::size_t bytesUsed() const { return slots_.capacity() * sizeof(Slot); }
    RepeatWindow window() const { return window_; }

  private:
    struct Slot {
        std::uint64_t number = 0;
        std::uint32_t firstAt = 0;
        std::uint16_t count = 0;  // 0: empty slot; saturates
        std::uint8_t length = 0;
        std::uint8_t spare = 0;
    };
    static_assert(sizeof(Slot) == 16);
    ReadMark add(const TagKey& key, const TagData& tag);
    Slot& slotFor(const TagKey& key);
    void rehash(std::size_t capacity);
    bool sameWindow(std::uint32_t first, std::uint32_t now) const;

    RepeatWindow window_;
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    read_time::SecondsOfReads seconds_;
};

// The repeats among the rows of the log, in row order, and the animals
// behind them. Each animal is known by its newest row (`AnimalRows`); the
// mark of a read follows from the mark of the read before it. Only a repeat
// keeps a mark (12 bytes), and only while marks are wanted.
class RepeatReads {
  public:
    // Where the rows are now, asked at each step (the list's storage moves
    // as it grows): row i of the log, oldest first, once it was added.
    using RowsOf = std::function<LogRows()>;

    // Everything counted is forgotten.
    void setRows(RowsOf rowsOf);
    void setWindow(RepeatWindow window);
    RepeatWindow window() const { return window_; }
    // Without marks only the animals are counted (every read shows as a
    // first one); changing it forgets what was counted.
    void setKeepsMarks(bool keep);
    bool keepsMarks() const { return keepsMarks_; }

    // Row reads() has just been added at the end of the log: it is `tag`.
    ReadMark addRow(const TagData& tag);
    // Rows added at the end of the log, one batch of the start-up pass.
    void addRows(std::span<const TagData> tags);
    // Forgets everything and counts `rows` again (after rows were deleted,
    // or the window changed); they are the first rows of the log.
    void rebuild(std::span<const TagItem> rows);
    // `rows` are about to be added: the table takes room for them at once;
    // done() gives back what their animals do not need.
    void reserve(std::size_t rows);
    void done();
    void clear();

    // The mark of row `index`, or a first read when it is not a repeat.
    ReadMark markOf(std::size_t index) const;
    std::size_t animals() const { return animals_.animals(); }
    std::size_t reads() const { return reads_; }
    std::size_t repeatRows() const { return repeats_.size(); }
    std::size_t bytesUsed() const {
        return animals_.bytesUsed() + repeats_.capacity() * sizeof(RepeatRow);
    }

  private:
    struct RepeatRow {
        std::uint32_t row = 0;
        std::uint32_t firstAt = 0;
        std::uint32_t count = 0;
    };
    static_assert(sizeof(RepeatRow) == 12);

    // The rows as they are now, for this step.
    void look();
    ReadMark add(const TagKey& key, const TagData& tag);
    template <typename Rows>
    void addAll(const Rows& rows);
    // The read before, by its row: its own mark, its time when it is a first read.
    ReadMark markBefore(std::uint32_t row);
    std::uint32_t secondsOf(const TagData& tag);
    bool sameWindow(std::uint32_t first, std::uint32_t now) const;
    // The repeat of `row` among the kept ones, if it is one: a few steps
    // from where it would be if repeats were spread evenly.
    const RepeatRow* findRepeat(std::size_t row) const;

    RowsOf rowsOf_;
    LogRows rows_;
    RepeatWindow window_ = RepeatWindow::FiveMinutes;
    bool keepsMarks_ = true;
    AnimalRows animals_;
    std::vector<RepeatRow> repeats_;  // ascending rows
    std::size_t reads_ = 0;
    read_time::SecondsOfReads seconds_;
};

// "2nd", "3rd", ... is language work: the texts take the count as a number.
namespace repeat_text {
// "08:12" of a time in seconds from 2000-01-01.
std::string clockOf(std::uint32_t seconds);
}  // namespace repeat_text
