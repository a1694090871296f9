#pragma once

#include <cstddef>
#include <vector>

#include "protocol/tag_data.h"

// The tag log as kept in the settings store: one byte value under
// "Reader_tag_data", the 120-byte images of its tags back to back, oldest
// first, no header. A value whose length is not a multiple of 120 is read up
// to its last complete record.
namespace stored_log {

inline constexpr const char* kKey = "Reader_tag_data";
inline constexpr std::size_t kRecordSize = sizeof(TagData);

// The stored value, records back to back; empty when there is none.
std::vector<unsigned char> readBytes();
// The number of complete records in `bytes`.
inline std::size_t recordCount(const std::vector<unsigned char>& bytes) {
    return bytes.size() / kRecordSize;
}
// Record `index` of `bytes`; only for index < recordCount(bytes).
TagData recordAt(const std::vector<unsigned char>& bytes, std::size_t index);
// Every complete record of `bytes`, in stored order.
std::vector<TagData> recordsOf(const std::vector<unsigned char>& bytes);

// Adds one record at the end. The cost does not depend on the log's length;
// the stored bytes are those of reading the value, appending the record and
// writing it back.
bool append(const TagData& tag);

// Replaces the stored value by the records of `tags`, in order.
bool replace(const std::vector<TagData>& tags);

}  // namespace stored_log
