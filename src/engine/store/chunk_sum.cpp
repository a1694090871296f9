/*
 * Computes and checks chunk checksums: a row's XXH3 sum decides alone when set, its CRC-32 is the
 * fallback, and a row with neither passes.
 */
#include "engine/store/chunk_sum.h"

#include <sqlite3.h>
#include <xxhash.h>
#include <zlib.h>

#include <algorithm>

namespace engine::store {

std::int64_t xxh3Sum(const unsigned char* bytes, std::int64_t length) {
    // SQLite integers are signed, so the hash keeps its 64 bits but may be negative.
    return static_cast<std::int64_t>(
        XXH3_64bits(bytes, static_cast<std::size_t>(std::max<std::int64_t>(length, 0))));
}

bool chunkSumMatches(sqlite3_stmt* row, int crcColumn, int xxhColumn, const unsigned char* bytes,
                     std::int64_t used) {
    used = std::max<std::int64_t>(used, 0);
    if (sqlite3_column_type(row, xxhColumn) != SQLITE_NULL) {
        return sqlite3_column_int64(row, xxhColumn) == xxh3Sum(bytes, used);
    }
    if (sqlite3_column_type(row, crcColumn) != SQLITE_NULL) {
        // Both sides are cut to 32 bits, so a sum stored as -1 equals 4294967295.
        return static_cast<std::uint32_t>(sqlite3_column_int64(row, crcColumn)) ==
               static_cast<std::uint32_t>(crc32_z(0, bytes, static_cast<z_size_t>(used)));
    }
    return true;
}

}  // namespace engine::store
