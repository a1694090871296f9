// Chunk checksums: XXH3 in "sum64" for what this build writes, zlib's
// CRC-32 in "sum" for stores written by earlier builds, each checked as
// what it is; a chunk being appended to gets its sum when it fills.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <xxhash.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/settings_store.h"
#include "engine_store/support/temp_dir.h"

namespace {

using engine::SettingsStore;
using Bytes = std::vector<unsigned char>;

// Index arithmetic below relies on this size: byte n of a value lies in chunk n / 65536, at offset
// n % 65536.
constexpr std::int64_t kChunk = 64 * 1024;
constexpr const char* kKey = "log";

// The i / 251 term keeps chunks from being alike: i * 7 alone repeats every 256 bytes, so each
// chunk would start the same. With it, byte 0 is 0 and byte 65536 is 5 (261 modulo 256), so
// swapped chunks would show.
Bytes pattern(std::size_t length) {
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<unsigned char>(i * 7 + i / 251);
    }
    return bytes;
}

// A second SQLite connection to the store's file, used to look at and alter rows without going
// through SettingsStore. It owns its handle, hence no copies.
class Raw {
  public:
    explicit Raw(const std::string& path) { sqlite3_open(path.c_str(), &db_); }
    ~Raw() { sqlite3_close(db_); }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;
    bool run(const std::string& sql) {
        return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Flips one bit of chunk `index`'s bytes and nothing else.
    bool flip(std::int64_t index, int at) {
        sqlite3_stmt* row = nullptr;
        sqlite3_prepare_v2(db_, "SELECT rowid FROM chunks WHERE key = ?1 AND idx = ?2", -1, &row,
                           nullptr);
        // SQLITE_STATIC fits because kKey outlives the statement; SQLite keeps the pointer and
        // makes no copy.
        sqlite3_bind_text(row, 1, kKey, -1, SQLITE_STATIC);
        sqlite3_bind_int64(row, 2, index);
        const bool found = sqlite3_step(row) == SQLITE_ROW;
        const sqlite3_int64 rowid = found ? sqlite3_column_int64(row, 0) : 0;
        sqlite3_finalize(row);
        sqlite3_blob* blob = nullptr;
        unsigned char byte = 0;
        // The chain stops at the first failure, so nothing is written unless the row was found and
        // its byte read. Blob writes go round the sum columns, which therefore still describe the
        // old byte.
        const bool ok =
            found &&
            sqlite3_blob_open(db_, "main", "chunks", "bytes", rowid, 1, &blob) == SQLITE_OK &&
            sqlite3_blob_read(blob, &byte, 1, at) == SQLITE_OK &&
            (byte ^= 0x10, sqlite3_blob_write(blob, &byte, 1, at) == SQLITE_OK);
        sqlite3_blob_close(blob);
        return ok;
    }
    // (sum, sum64) of chunk `index`, as text ("null" when not set).
    std::pair<std::string, std::string> sums(std::int64_t index) {
        sqlite3_stmt* row = nullptr;
        // quote() turns an unset column into the text NULL, so the column text is a real string in
        // both cases. A row that does not exist stays "missing" and cannot pass for an unset sum.
        sqlite3_prepare_v2(
            db_, "SELECT quote(sum), quote(sum64) FROM chunks WHERE key = ?1 AND idx = ?2", -1,
            &row, nullptr);
        sqlite3_bind_text(row, 1, kKey, -1, SQLITE_STATIC);
        sqlite3_bind_int64(row, 2, index);
        std::pair<std::string, std::string> out{"missing", "missing"};
        if (sqlite3_step(row) == SQLITE_ROW) {
            out = {reinterpret_cast<const char*>(sqlite3_column_text(row, 0)),
                   reinterpret_cast<const char*>(sqlite3_column_text(row, 1))};
        }
        sqlite3_finalize(row);
        return out;
    }

  private:
    sqlite3* db_ = nullptr;
};

TEST(ChunkSums, AStoreOfAnEarlierBuildWithCrcSumsOpensAndVerifies) {
    engine_store::TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir / "settings.db";
    // 201608 bytes: chunks 0 to 2 are full and chunk 3 holds 5000.
    const Bytes value = pattern(3 * kChunk + 5000);
    {
        SettingsStore store(path);
        ASSERT_TRUE(store.setDataForKey(kKey, value.data(), value.size()));
    }
    // The file as an earlier build wrote it: no "sum64" column, CRC-32 of
    // each chunk's value bytes in "sum".
    {
        Raw raw(path);
        ASSERT_TRUE(raw.run(
            "CREATE TABLE old_chunks(key TEXT NOT NULL, idx INTEGER NOT NULL, bytes BLOB NOT "
            "NULL, sum INTEGER, PRIMARY KEY(key, idx));"
            "INSERT INTO old_chunks SELECT key, idx, bytes, NULL FROM chunks;"
            "DROP TABLE chunks; ALTER TABLE old_chunks RENAME TO chunks;"));
        for (std::int64_t index = 0; index < 4; ++index) {
            // For index 3 this is min(65536, 201608 - 196608) = 5000, so the CRC ends where the
            // value ends.
            const std::int64_t used = std::min<std::int64_t>(
                kChunk, static_cast<std::int64_t>(value.size()) - index * kChunk);
            const uLong crc =
                crc32_z(0, value.data() + index * kChunk, static_cast<z_size_t>(used));
            // The index alone picks the row, as this test stores a single key.
            ASSERT_TRUE(raw.run("UPDATE chunks SET sum = " + std::to_string(crc) +
                                " WHERE idx = " + std::to_string(index)));
        }
    }
    {
        SettingsStore store(path);
        ASSERT_TRUE(store.isOpen());
        Bytes back;
        EXPECT_EQ(store.readData(kKey, back), engine::ReadStatus::Found);
        EXPECT_EQ(back, value);
        EXPECT_FALSE(store.getLastRecovery().happened) << "its CRC sums verify as CRC sums";
        // Its last chunk is appended to: its CRC no longer holds and goes.
        const Bytes more = pattern(120);
        // 5000 + 120 = 5120 bytes, so the append stays inside chunk 3 and does not fill it; no new
        // sum is due yet.
        ASSERT_TRUE(store.appendDataForKey(kKey, more.data(), more.size()));
        Raw raw(path);
        EXPECT_EQ(raw.sums(3), std::make_pair(std::string("NULL"), std::string("NULL")));
        EXPECT_NE(raw.sums(1).first, "NULL");
        // A flipped bit in an old chunk is found by its CRC.
        ASSERT_TRUE(raw.flip(1, 1000));
    }
    SettingsStore store(path);
    Bytes back;
    // The status does not matter here. The report is looked at after both the open and the read,
    // so either may be the one that finds the flipped bit.
    store.readData(kKey, back);
    EXPECT_TRUE(store.getLastRecovery().happened);
    EXPECT_NE(store.getLastRecovery().problem.find("checksum"), std::string::npos);
}

TEST(ChunkSums, AChunkBeingAppendedToGetsItsSumWhenItFills) {
    engine_store::TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir / "settings.db";
    // 72000 bytes: chunk 0 takes 65536 and chunk 1 the other 6464.
    const Bytes records = pattern(120 * 600);  // just over one chunk
    {
        SettingsStore store(path);
        // Record 546 starts at byte 65520, so 16 of its bytes fill chunk 0 and 104 open chunk 1.
        // The fill thus happens in the middle of one append.
        for (std::size_t at = 0; at < records.size(); at += 120) {
            ASSERT_TRUE(store.appendDataForKey(kKey, records.data() + at, 120));
        }
        Raw raw(path);
        const auto full = raw.sums(0);
        EXPECT_EQ(full.first, "NULL");
        // SQLite integers are signed, so a hash with its top bit set reads back as a negative
        // number; the cast gives the expected text the same form.
        EXPECT_EQ(full.second,
                  std::to_string(static_cast<std::int64_t>(XXH3_64bits(records.data(), kChunk))));
        EXPECT_EQ(raw.sums(1), std::make_pair(std::string("NULL"), std::string("NULL")))
            << "the chunk being appended to";
        Bytes back;
        EXPECT_EQ(store.readData(kKey, back), engine::ReadStatus::Found);
        EXPECT_EQ(back, records);
        ASSERT_TRUE(raw.flip(0, 4321));
    }
    SettingsStore store(path);
    Bytes back;
    store.readData(kKey, back);
    EXPECT_TRUE(store.getLastRecovery().happened) << "the sum written at the fill holds";
}

}  // namespace
