#include "engine/store/database.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/store/chunk_sum.h"

namespace engine::store {

namespace {

// A stored length beyond this is not trusted as a size to reserve: the
// value grows as its chunks are read instead.
constexpr std::int64_t kMaxReserve = std::int64_t{16} * 1024 * 1024;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  kind INTEGER NOT NULL,"
    "  value);"
    "CREATE TABLE IF NOT EXISTS chunks("
    "  key TEXT NOT NULL,"
    "  idx INTEGER NOT NULL,"
    "  bytes BLOB NOT NULL,"
    "  sum INTEGER,"
    "  sum64 INTEGER,"
    "  PRIMARY KEY(key, idx));";

constexpr const char* kSqlText[] = {
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "SELECT kind, value FROM settings WHERE key = ?1",
    ("INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
     "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"),
    "DELETE FROM settings WHERE key = ?1",
    "DELETE FROM chunks WHERE key = ?1",
    "INSERT INTO chunks(key, idx, bytes, sum64) VALUES(?1, ?2, ?3, ?4)",
    "SELECT rowid, sum IS NOT NULL OR sum64 IS NOT NULL FROM chunks WHERE key = ?1 AND idx = ?2",
    "SELECT bytes, sum, sum64 FROM chunks WHERE key = ?1 AND idx = ?2",
    "SELECT idx, bytes, sum, sum64 FROM chunks WHERE key = ?1 ORDER BY idx",
    "UPDATE chunks SET sum = NULL, sum64 = ?1 WHERE rowid = ?2",
    "UPDATE chunks SET sum = NULL, sum64 = NULL WHERE rowid = ?1",
};

// One use of a statement; leaves it reset and unbound for the next.
class Query {
  public:
    // `lastError` receives the code of a step that fails.
    Query(int& lastError, sqlite3_stmt* statement) : lastError_(lastError), statement_(statement) {}
    ~Query() {
        if (statement_ != nullptr) {
            sqlite3_reset(statement_);
            sqlite3_clear_bindings(statement_);
        }
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    bool ready() const { return statement_ != nullptr; }

    bool bind(int index, const std::string& text) {
        return ready() && sqlite3_bind_text64(statement_, index, text.data(), text.size(),
                                              SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
    }
    bool bind(int index, std::int64_t number) {
        return ready() && sqlite3_bind_int64(statement_, index, number) == SQLITE_OK;
    }
    bool bindNull(int index) {
        return ready() && sqlite3_bind_null(statement_, index) == SQLITE_OK;
    }
    bool bindBlob(int index, const unsigned char* bytes, std::size_t length) {
        // A null pointer would bind SQL NULL, which the chunk table refuses.
        static const unsigned char kNothing = 0;
        return ready() && sqlite3_bind_blob64(statement_, index, bytes ? bytes : &kNothing, length,
                                              SQLITE_STATIC) == SQLITE_OK;
    }

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() {
        const int code = ready() ? sqlite3_step(statement_) : SQLITE_MISUSE;
        if (code != SQLITE_ROW && code != SQLITE_DONE) {
            lastError_ = code;
        }
        return code;
    }
    bool run() { return step() == SQLITE_DONE; }

    sqlite3_stmt* get() const { return statement_; }

  private:
    int& lastError_;
    sqlite3_stmt* statement_;
};

bool isDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool validKind(int kind) {
    return kind >= static_cast<int>(Kind::String) && kind <= static_cast<int>(Kind::Bytes);
}

// Fills `entry` from columns `first` (kind) and `first + 1` (value).
bool entryFromRow(sqlite3_stmt* row, int first, Entry& entry) {
    const int kind = sqlite3_column_int(row, first);
    if (!validKind(kind)) {
        return false;
    }
    entry.kind = static_cast<Kind>(kind);
    entry.number = 0;
    entry.text.clear();
    if (entry.kind == Kind::String) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, first + 1));
        const int length = sqlite3_column_bytes(row, first + 1);
        if (text != nullptr && length > 0) {
            entry.text.assign(text, static_cast<std::size_t>(length));
        }
    } else {
        entry.number = sqlite3_column_int64(row, first + 1);
    }
    return true;
}

}  // namespace

Database::~Database() {
    close();
}

OpenResult Database::open(const std::string& path, std::string& problem, bool quickCheck) {
    close();
    problem.clear();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    // The journal mode pragma is the first read of the file, so a file that
    // is not a database fails here, before anything is written to it.
    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", kSchema}) {
        if (code != SQLITE_OK) {
            break;
        }
        code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    }
    // A file from before the chunk sums (or before XXH3 sums) gains their
    // columns, its chunks keeping what they had; each fails harmlessly
    // where the column is there.
    if (code == SQLITE_OK) {
        sqlite3_exec(db_, "ALTER TABLE chunks ADD COLUMN sum INTEGER", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "ALTER TABLE chunks ADD COLUMN sum64 INTEGER", nullptr, nullptr, nullptr);
    }
    // The log is read once through at start-up and written at its end: a
    // big page cache would keep pages of the first pass that nothing reads
    // again, beside the rows made of them.
    if (code == SQLITE_OK) {
        sqlite3_exec(db_, "PRAGMA cache_size=-512", nullptr, nullptr, nullptr);
    }
    if (code == SQLITE_OK && !quickCheck) {
        return OpenResult::Opened;
    }
    if (code == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        code = sqlite3_prepare_v2(db_, "PRAGMA quick_check(1)", -1, &check, nullptr);
        if (code == SQLITE_OK) {
            code = sqlite3_step(check);
            if (code == SQLITE_ROW) {
                const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
                problem = verdict != nullptr ? verdict : "";
                code = problem == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
            } else if (code == SQLITE_DONE) {
                code = SQLITE_OK;
            }
        }
        sqlite3_finalize(check);
        if (code == SQLITE_OK) {
            problem.clear();
            return OpenResult::Opened;
        }
    }
    if (problem.empty() || problem == "ok") {
        problem = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    }
    const int extended = db_ != nullptr ? sqlite3_extended_errcode(db_) : code;
    lastError_ = code;
    const bool damaged = isDamage(code) || isDamage(extended);
    close();
    return damaged ? OpenResult::Damaged : OpenResult::Failed;
}

bool Database::openToRead(const std::string& path) {
    close();
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        close();
        return false;
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Lets a file shorter than its header says be read up to its end
    // rather than refused whole; this connection never writes.
    sqlite3_exec(db_, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
    return true;
}

void Database::close() {
    for (sqlite3_stmt*& cached : statements_) {
        sqlite3_finalize(cached);
        cached = nullptr;
    }
    sqlite3_close(db_);
    db_ = nullptr;
}

sqlite3_stmt* Database::statement(Sql which) {
    sqlite3_stmt*& cached = statements_[which];
    if (cached == nullptr && db_ != nullptr) {
        if (sqlite3_prepare_v3(db_, kSqlText[which], -1, SQLITE_PREPARE_PERSISTENT, &cached,
                               nullptr) != SQLITE_OK) {
            sqlite3_finalize(cached);
            cached = nullptr;
        }
    }
    return cached;
}

bool Database::exec(Sql which) {
    Query query(lastError_, statement(which));
    return query.run();
}

bool Database::begin() {
    return exec(kBegin);
}

bool Database::commit() {
    return exec(kCommit);
}

void Database::rollback() {
    // SQLite may already have rolled back on its own (for example when the
    // disk is full); a second ROLLBACK would only fail.
    if (db_ != nullptr && sqlite3_get_autocommit(db_) == 0) {
        exec(kRollback);
    }
}

bool Database::beginRead() {
    return db_ != nullptr &&
           sqlite3_exec(db_, "BEGIN DEFERRED", nullptr, nullptr, nullptr) == SQLITE_OK;
}

void Database::endRead() {
    if (db_ != nullptr && sqlite3_get_autocommit(db_) == 0) {
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }
}

ReadStatus Database::readEntry(const std::string& key, Entry& entry) {
    Query query(lastError_, statement(kSelectEntry));
    if (!query.bind(1, key)) {
        return ReadStatus::Failed;
    }
    const int code = query.step();
    if (code == SQLITE_DONE) {
        return ReadStatus::Absent;
    }
    if (code != SQLITE_ROW || !entryFromRow(query.get(), 0, entry)) {
        return ReadStatus::Failed;
    }
    return ReadStatus::Found;
}

ReadStatus Database::readBytes(const std::string& key, std::int64_t length,
                               std::vector<unsigned char>& out) {
    out.clear();
    if (length > 0) {
        out.reserve(static_cast<std::size_t>(std::min(length, kMaxReserve)));
    }
    const ReadStatus lookup =
        readBytesInPieces(key, length, [&out](const unsigned char* bytes, std::size_t count) {
            out.insert(out.end(), bytes, bytes + count);
        });
    if (lookup != ReadStatus::Found) {
        out.clear();
    }
    return lookup;
}

ReadStatus Database::readBytesInPieces(
    const std::string& key, std::int64_t length,
    const std::function<void(const unsigned char*, std::size_t)>& take) {
    if (length < 0) {
        return ReadStatus::Failed;
    }
    if (length == 0) {
        return ReadStatus::Found;
    }
    Query query(lastError_, statement(kSelectChunks));
    if (!query.bind(1, key)) {
        return ReadStatus::Failed;
    }
    // Chunks are numbered from 0 without gaps, each exactly one chunk long;
    // anything else is damage, never a shorter value.
    std::int64_t expected = 0;
    std::int64_t taken = 0;
    while (taken < length) {
        const int code = query.step();
        if (code != SQLITE_ROW) {
            // The value's length says the chunk is there: a lookup that
            // finds none (a damaged index, say) is damage too.
            if (code == SQLITE_DONE) {
                lastError_ = SQLITE_CORRUPT;
            }
            return ReadStatus::Failed;
        }
        sqlite3_stmt* row = query.get();
        const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(row, 1));
        if (sqlite3_column_int64(row, 0) != expected || bytes == nullptr ||
            sqlite3_column_bytes(row, 1) != kChunkSize) {
            lastError_ = SQLITE_CORRUPT;
            return ReadStatus::Failed;
        }
        const std::int64_t count = std::min(kChunkSize, length - taken);
        // The value's bytes of the chunk against their sum: a flipped bit is
        // damage, never a tag read back wrong.
        if (!chunkSumMatches(row, 2, 3, bytes, count)) {
            lastError_ = SQLITE_CORRUPT;
            return ReadStatus::Failed;
        }
        take(bytes, static_cast<std::size_t>(count));
        taken += count;
        ++expected;
    }
    return ReadStatus::Found;
}

bool Database::readChunk(const std::string& key, std::int64_t index, std::int64_t used,
                         std::vector<unsigned char>& out) {
    Query query(lastError_, statement(kSelectChunk));
    if (!query.bind(1, key) || !query.bind(2, index)) {
        return false;
    }
    const int code = query.step();
    if (code != SQLITE_ROW) {
        // Asked for within the value's length: a chunk not found is damage.
        if (code == SQLITE_DONE) {
            lastError_ = SQLITE_CORRUPT;
        }
        return false;
    }
    sqlite3_stmt* row = query.get();
    const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(row, 0));
    if (bytes == nullptr || sqlite3_column_bytes(row, 0) != kChunkSize) {
        lastError_ = SQLITE_CORRUPT;
        return false;
    }
    if (!chunkSumMatches(row, 1, 2, bytes, std::min(used, kChunkSize))) {
        lastError_ = SQLITE_CORRUPT;
        return false;
    }
    out.assign(bytes, bytes + kChunkSize);
    return true;
}

bool Database::hasChunk(const std::string& key, std::int64_t index, bool& found) {
    Query query(lastError_, statement(kSelectChunkRow));
    if (!query.bind(1, key) || !query.bind(2, index)) {
        return false;
    }
    const int code = query.step();
    found = code == SQLITE_ROW;
    return code == SQLITE_ROW || code == SQLITE_DONE;
}

bool Database::upsertText(const std::string& key, const std::string& text) {
    Query query(lastError_, statement(kUpsertEntry));
    return query.bind(1, key) && query.bind(2, static_cast<std::int64_t>(Kind::String)) &&
           query.bind(3, text) && query.run();
}

bool Database::upsertNumber(const std::string& key, Kind kind, std::int64_t number) {
    Query query(lastError_, statement(kUpsertEntry));
    return query.bind(1, key) && query.bind(2, static_cast<std::int64_t>(kind)) &&
           query.bind(3, number) && query.run();
}

bool Database::deleteEntry(const std::string& key) {
    Query query(lastError_, statement(kDeleteEntry));
    return query.bind(1, key) && query.run();
}

bool Database::deleteChunks(const std::string& key) {
    Query query(lastError_, statement(kDeleteChunks));
    return query.bind(1, key) && query.run();
}

bool Database::insertChunk(const std::string& key, std::int64_t index, const unsigned char* bytes,
                           std::int64_t used) {
    Query query(lastError_, statement(kInsertChunk));
    return query.bind(1, key) && query.bind(2, index) &&
           query.bindBlob(3, bytes, static_cast<std::size_t>(kChunkSize)) &&
           (used < 0 ? query.bindNull(4) : query.bind(4, xxh3Sum(bytes, used))) && query.run();
}

// Overwrites part of an existing chunk in place, so only the pages that
// change are written.
bool Database::patchChunk(const std::string& key, std::int64_t index, std::int64_t offset,
                          const unsigned char* bytes, std::int64_t length) {
    sqlite3_int64 rowid = 0;
    bool summed = false;
    {
        Query query(lastError_, statement(kSelectChunkRow));
        if (!query.bind(1, key) || !query.bind(2, index)) {
            return false;
        }
        const int code = query.step();
        if (code != SQLITE_ROW) {
            // The value's length says the chunk is there.
            if (code == SQLITE_DONE) {
                lastError_ = SQLITE_CORRUPT;
            }
            return false;
        }
        rowid = sqlite3_column_int64(query.get(), 0);
        summed = sqlite3_column_int(query.get(), 1) != 0;
    }
    // The chunk is full after this write: its sum is written now, over all
    // its bytes. Until then a chunk being appended to carries none, so an
    // append writes no page beyond the ones its bytes change.
    const bool fills = offset + length == kChunkSize;
    std::vector<unsigned char> whole;
    sqlite3_blob* blob = nullptr;
    int code = sqlite3_blob_open(db_, "main", "chunks", "bytes", rowid, 1, &blob);
    if (code == SQLITE_OK) {
        code = sqlite3_blob_bytes(blob) == kChunkSize
                   ? sqlite3_blob_write(blob, bytes, static_cast<int>(length),
                                        static_cast<int>(offset))
                   : SQLITE_CORRUPT;
    }
    if (code == SQLITE_OK && fills) {
        whole.resize(static_cast<std::size_t>(kChunkSize));
        code = sqlite3_blob_read(blob, whole.data(), static_cast<int>(kChunkSize), 0);
    }
    const int closed = sqlite3_blob_close(blob);
    if (code == SQLITE_OK) {
        code = closed;
    }
    if (code != SQLITE_OK) {
        lastError_ = code;
        return false;
    }
    if (fills) {
        Query update(lastError_, statement(kUpdateSum));
        return update.bind(1, xxh3Sum(whole.data(), kChunkSize)) &&
               update.bind(2, static_cast<std::int64_t>(rowid)) && update.run();
    }
    // A sum over fewer bytes no longer holds (in the same transaction as
    // the bytes, so no chunk is ever left with a sum that does not match).
    if (summed) {
        Query clear(lastError_, statement(kClearSum));
        return clear.bind(1, static_cast<std::int64_t>(rowid)) && clear.run();
    }
    return true;
}

bool Database::writeBytes(const std::string& key, std::int64_t offset, const unsigned char* bytes,
                          std::int64_t length) {
    std::vector<unsigned char> padded;
    // An append that starts a chunk leaves it unsummed, as the chunk it
    // fills next (see `patchChunk`); a whole value's last chunk is summed.
    const bool appending = offset > 0;
    while (length > 0) {
        const std::int64_t index = offset / kChunkSize;
        const std::int64_t within = offset % kChunkSize;
        const std::int64_t count = std::min(length, kChunkSize - within);
        bool done = false;
        if (within != 0) {
            done = patchChunk(key, index, within, bytes, count);
        } else if (count == kChunkSize) {
            done = insertChunk(key, index, bytes, count);
        } else {
            padded.assign(static_cast<std::size_t>(kChunkSize), 0);
            std::memcpy(padded.data(), bytes, static_cast<std::size_t>(count));
            done = insertChunk(key, index, padded.data(), appending ? -1 : count);
        }
        if (!done) {
            return false;
        }
        offset += count;
        bytes += count;
        length -= count;
    }
    return true;
}

std::vector<std::pair<std::string, Entry>> Database::readableEntries() {
    std::vector<std::pair<std::string, Entry>> entries;
    sqlite3_stmt* scan = nullptr;
    if (db_ == nullptr || sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM settings", -1,
                                             &scan, nullptr) != SQLITE_OK) {
        sqlite3_finalize(scan);
        return entries;
    }
    while (sqlite3_step(scan) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(scan, 0));
        const int keyLength = sqlite3_column_bytes(scan, 0);
        Entry entry;
        if (entryFromRow(scan, 1, entry)) {
            entries.emplace_back(
                key != nullptr ? std::string(key, static_cast<std::size_t>(keyLength)) : "",
                std::move(entry));
        }
    }
    sqlite3_finalize(scan);
    return entries;
}

bool Database::checkpoint() {
    if (db_ == nullptr) {
        return false;
    }
    const int code =
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (code != SQLITE_OK) {
        lastError_ = code;
    }
    return code == SQLITE_OK;
}

void Database::noteDamage() {
    lastError_ = SQLITE_CORRUPT;
}

bool Database::lastErrorWasNoRoom() const {
    return (lastError_ & 0xff) == SQLITE_FULL;
}

}  // namespace engine::store
