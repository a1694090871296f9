#pragma once

#include <cstdint>

struct sqlite3_stmt;

// The checksum of a chunk row's value bytes. This build writes xxHash's
// XXH3 (64 bits) in the column "sum64"; stores written by earlier builds
// carry zlib's CRC-32 in "sum", which is checked as it is and never read as
// anything else. A chunk with neither (one being appended to, whose sum is
// written when it fills, or one from before sums) is not checked.
namespace engine::store {

std::int64_t xxh3Sum(const unsigned char* bytes, std::int64_t length);

// Whether the first `used` bytes of the chunk match the sums in the row's
// columns `crcColumn` ("sum") and `xxhColumn` ("sum64"); true when neither
// is set.
bool chunkSumMatches(sqlite3_stmt* row, int crcColumn, int xxhColumn, const unsigned char* bytes,
                     std::int64_t used);

}  // namespace engine::store
