#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "protocol/tag_data.h"

// The tag log as kept in the settings store: one byte value under
// "Reader_tag_data", the 120-byte images of its tags back to back, oldest
// first, no header. A value whose length is not a multiple of 120 is read up
// to its last complete record.
namespace stored_log {

inline constexpr const char* kKey = "Reader_tag_data";
inline constexpr std::size_t kRecordSize = sizeof(TagData);

// Tells the settings store how to salvage the log should its file be
// damaged: record by record, keeping records that can be tags. Before the
// store's first open.
void registerWithStore();

// Every complete record of the stored value, in stored order. With
// `firstRowNumber` above 0 the records get row numbers from it on.
std::vector<TagData> readAll(int firstRowNumber = 0);
// The complete records of `bytes`, numbered as by `readAll`.
std::vector<TagData> recordsOf(const std::vector<unsigned char>& bytes, int firstRowNumber = 0);

// How many complete records the stored value holds.
std::size_t storedCount();
// The records of `readAll` a batch at a time, as the store hands its
// pieces over, so that a long log is never held whole on the way. False
// when the value cannot be read whole: the batches taken are not the log.
bool readInBatches(int firstRowNumber,
                   const std::function<void(const std::vector<TagData>&)>& take);

// Records `first` to `first + count - 1` (from 0, in stored order), read
// from the store's pieces that hold them alone; with `firstRowNumber` above
// 0 they are numbered from it on. False when they cannot be read whole.
bool readRange(std::size_t first, std::size_t count, int firstRowNumber, std::vector<TagData>& out);
// The same through `bytes`, whose room (and out's) is used again: a long
// log is read a batch a frame into the same two buffers.
bool readRange(std::size_t first, std::size_t count, int firstRowNumber, std::vector<TagData>& out,
               std::vector<unsigned char>& bytes);

// Adds one record at the end. The cost does not depend on the log's length;
// the stored bytes are those of reading the value, appending the record and
// writing it back, except that a partial record at the end is dropped first
// so the new one lies on a record boundary. False, writing nothing, when the
// stored value cannot be read.
[[nodiscard]] bool append(const TagData& tag);

// Replaces the stored value by the records of `tags`, in order.
[[nodiscard]] bool replace(const std::vector<TagData>& tags);

}  // namespace stored_log
