#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/store/read_status.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine::store {

// The store's older name for the same enum, for code written against it.
using Lookup = ReadStatus;

// Byte values live in rows of exactly this many bytes (the last one padded),
// so an append touches one or two rows whatever the value's length.
inline constexpr std::int64_t kChunkSize = std::int64_t{64} * 1024;

enum class Kind : int { String = 1, Integer = 2, Bytes = 3 };

// One row of the settings table. For byte values `number` is the length;
// the bytes are in the chunk table.
struct Entry {
    Kind kind = Kind::String;
    std::int64_t number = 0;
    std::string text;
};

enum class OpenResult {
    Opened,
    // The file is there but is not a sound database: it needs recovery.
    Damaged,
    // Could not open for another reason (missing folder, no room, locked):
    // worth trying again later, never a reason to move the file.
    Failed,
};

// One SQLite connection on a settings file, with its cached statements.
// Every call reports failure; none of them hides an SQLite error.
class Database {
  public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the file (creating it when missing) in WAL mode with the schema,
    // and, with `quickCheck`, runs SQLite's quick check on it (which reads
    // the whole file). `problem` says what was wrong when the result is not
    // `Opened`.
    OpenResult open(const std::string& path, std::string& problem, bool quickCheck = true);
    // Opens an existing file only to read from it; it is never written, not
    // even checkpointed on close.
    bool openToRead(const std::string& path);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    // The connection, for a salvage that reads below the table interface.
    sqlite3* handle() const { return db_; }

    [[nodiscard]] bool begin();
    [[nodiscard]] bool commit();
    // A read transaction: every read until `endRead()` sees one snapshot of
    // the file, whatever another connection writes meanwhile. Works on a
    // connection opened to read.
    [[nodiscard]] bool beginRead();
    void endRead();
    // Rolls back a transaction that SQLite has not already ended itself.
    void rollback();

    ReadStatus readEntry(const std::string& key, Entry& entry);
    // The whole byte value of `length` bytes; Failed unless every chunk up
    // to that length reads back.
    ReadStatus readBytes(const std::string& key, std::int64_t length,
                         std::vector<unsigned char>& out);
    // The same bytes chunk by chunk, in order, without holding them all:
    // `take` gets each chunk's part of the value. Failed as soon as a chunk
    // does not read back, after the chunks before it were taken.
    ReadStatus readBytesInPieces(
        const std::string& key, std::int64_t length,
        const std::function<void(const unsigned char*, std::size_t)>& take);
    // Reads chunk `index` of a byte value whose first `used` bytes belong to
    // the value (checked against the chunk's sum); false when it is missing,
    // damaged or not exactly one chunk long.
    bool readChunk(const std::string& key, std::int64_t index, std::int64_t used,
                   std::vector<unsigned char>& out);
    bool hasChunk(const std::string& key, std::int64_t index, bool& found);

    [[nodiscard]] bool upsertText(const std::string& key, const std::string& text);
    [[nodiscard]] bool upsertNumber(const std::string& key, Kind kind, std::int64_t number);
    [[nodiscard]] bool deleteEntry(const std::string& key);
    [[nodiscard]] bool deleteChunks(const std::string& key);
    // Writes `length` bytes at `offset` of the key's byte value, whose
    // chunks up to `offset` exist already.
    [[nodiscard]] bool writeBytes(const std::string& key, std::int64_t offset,
                                  const unsigned char* bytes, std::int64_t length);

    // Every row of the settings table that can be read, in table order;
    // stops at the first row that cannot.
    std::vector<std::pair<std::string, Entry>> readableEntries();

    // Copies the WAL into the main file and empties it.
    [[nodiscard]] bool checkpoint();

    // The SQLite code of the last step that failed; cleared by
    // `clearLastError()`.
    int lastError() const { return lastError_; }
    void clearLastError() { lastError_ = 0; }
    // Records damage found by the caller (a row the file must hold is not
    // there) as the last failure.
    void noteDamage();
    // The last failure was a full disk (or a file at its size limit).
    bool lastErrorWasNoRoom() const;

  private:
    enum Sql : std::size_t {
        kBegin,
        kCommit,
        kRollback,
        kSelectEntry,
        kUpsertEntry,
        kDeleteEntry,
        kDeleteChunks,
        kInsertChunk,
        kSelectChunkRow,
        kSelectChunk,
        kSelectChunks,
        kUpdateSum,
        kClearSum,
        kSqlCount
    };

    sqlite3_stmt* statement(Sql which);
    bool exec(Sql which);
    // `used`: how many of the chunk's bytes belong to the value (its sum's);
    // below 0 for a chunk left unsummed until it fills.
    bool insertChunk(const std::string& key, std::int64_t index, const unsigned char* bytes,
                     std::int64_t used);
    bool patchChunk(const std::string& key, std::int64_t index, std::int64_t offset,
                    const unsigned char* bytes, std::int64_t length);

    sqlite3* db_ = nullptr;
    int lastError_ = 0;
    std::array<sqlite3_stmt*, kSqlCount> statements_{};
};

// A write transaction: committed by `commit()`, rolled back when it goes out
// of scope otherwise.
class Transaction {
  public:
    explicit Transaction(Database& db) : db_(db), begun_(db.isOpen() && db.begin()) {}
    ~Transaction() {
        if (begun_) {
            db_.rollback();
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool begun() const { return begun_; }
    [[nodiscard]] bool commit() {
        if (!begun_ || !db_.commit()) {
            return false;
        }
        begun_ = false;
        return true;
    }

  private:
    Database& db_;
    bool begun_;
};

}  // namespace engine::store
