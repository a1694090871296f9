#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "pages/log/tag_key.h"
#include "protocol/tag_data.h"

// The animals of the log, each known by the newest row that read it. A slot
// holds that row's index and one byte of the number's hash; the number
// itself is read from the row, and only when the byte matches. So a distinct
// animal costs five bytes a slot, in a table at most 7/8 full and, after a
// reserve was fitted, at least a quarter full: a log of a million animals
// keeps its rows and a few megabytes more.
class AnimalRows {
  public:
    // Row `row` of the log, or null past its end.
    using RowAt = std::function<const TagData*(std::size_t row)>;
    static constexpr std::uint32_t kNoRow = std::numeric_limits<std::uint32_t>::max();

    // Where the rows are. The rows the table knows must be found there at
    // the same places (clear() first otherwise).
    void setRows(RowAt rowAt) { rowAt_ = std::move(rowAt); }

    // Row `row` reads the animal of `key` and becomes its newest row. Gives
    // the animal's newest row before it, or kNoRow for an animal not seen.
    std::uint32_t add(const TagKey& key, std::uint32_t row);
    // Brings the slot of `key` into the cache for an add() a little later;
    // once it is there, prefetchRow() brings the row it names (the number
    // to compare with).
    void prefetch(const TagKey& key) const;
    void prefetchRow(const TagKey& key) const;

    // Room for `animals` without growing (an upper bound, e.g. the records
    // about to be read); fit() gives back what the animals do not need.
    void reserve(std::size_t animals);
    void fit();
    void clear();

    std::size_t animals() const { return used_; }
    std::size_t bytesUsed() const {
        return hashBytes_.capacity() * sizeof(std::uint8_t) +
               rows_.capacity() * sizeof(std::uint32_t);
    }

  private:
    static std::uint8_t hashByteOf(const TagKey& key);
    bool rowReads(std::uint32_t row, const TagKey& key) const;
    // The animal's slot, or the empty slot where it goes.
    std::size_t slotOf(const TagKey& key) const;
    void rehash(std::size_t capacity);

    RowAt rowAt_;
    std::vector<std::uint8_t> hashBytes_;  // 0: an empty slot
    std::vector<std::uint32_t> rows_;
    std::size_t used_ = 0;
};
