#include "engine/settings_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/file_utils.h"

namespace engine {

namespace {

// Byte values live in rows of exactly this many bytes (the last one padded),
// so an append touches one or two rows whatever the value's length.
constexpr std::int64_t kChunkSize = std::int64_t{64} * 1024;

// Beyond this a stored length is taken as damage, not as a size to reserve.
constexpr std::int64_t kMaxReserve = std::int64_t{1} << 31;

enum class Kind : int { String = 1, Integer = 2, Bytes = 3 };

// For byte values, `value` holds the length; the bytes are in `chunks`.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  kind INTEGER NOT NULL,"
    "  value);"
    "CREATE TABLE IF NOT EXISTS chunks("
    "  key TEXT NOT NULL,"
    "  idx INTEGER NOT NULL,"
    "  bytes BLOB NOT NULL,"
    "  PRIMARY KEY(key, idx));";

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
    kSelectChunks,
    kSqlCount
};

constexpr std::array<const char*, kSqlCount> kSqlText = {
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "SELECT kind, value FROM settings WHERE key = ?1",
    "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
    "DELETE FROM settings WHERE key = ?1",
    "DELETE FROM chunks WHERE key = ?1",
    "INSERT INTO chunks(key, idx, bytes) VALUES(?1, ?2, ?3)",
    "SELECT rowid FROM chunks WHERE key = ?1 AND idx = ?2",
    "SELECT idx, bytes FROM chunks WHERE key = ?1 ORDER BY idx",
};

// One use of a cached statement; leaves it reset and unbound for the next.
class Query {
  public:
    explicit Query(sqlite3_stmt* statement) : statement_(statement) {}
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
    bool bindBlob(int index, const unsigned char* bytes, std::size_t length) {
        // A null pointer would bind SQL NULL, which the chunk table refuses.
        static const unsigned char kNothing = 0;
        return ready() && sqlite3_bind_blob64(statement_, index, bytes ? bytes : &kNothing, length,
                                              SQLITE_STATIC) == SQLITE_OK;
    }

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return ready() ? sqlite3_step(statement_) : SQLITE_MISUSE; }
    bool run() { return step() == SQLITE_DONE; }

    sqlite3_stmt* get() const { return statement_; }

  private:
    sqlite3_stmt* statement_;
};

struct Entry {
    bool found = false;
    Kind kind = Kind::String;
    sqlite3_int64 number = 0;
    std::string text;
};

}  // namespace

struct SettingsStore::Impl {
    // Every multi-statement write runs in one of these: committed by `commit()`,
    // rolled back when it goes out of scope otherwise.
    class Transaction {
      public:
        explicit Transaction(Impl* impl) : impl_(impl) {
            begun_ = impl_->db != nullptr && impl_->exec(kBegin);
        }
        ~Transaction() {
            // SQLite may already have rolled back on its own (for example when
            // the disk is full); a second ROLLBACK would only fail.
            if (begun_ && sqlite3_get_autocommit(impl_->db) == 0) {
                impl_->exec(kRollback);
            }
        }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

        bool begun() const { return begun_; }
        bool commit() {
            if (!begun_ || !impl_->exec(kCommit)) {
                return false;
            }
            begun_ = false;
            return true;
        }

      private:
        Impl* impl_;
        bool begun_ = false;
    };

    sqlite3* db = nullptr;
    std::array<sqlite3_stmt*, kSqlCount> statements{};

    ~Impl() {
        for (sqlite3_stmt* statement : statements) {
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
    }

    bool open(const std::string& path) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
            close();
            return false;
        }
        // The journal mode pragma is the first read of the file, so a file
        // that is not a database fails here and is left untouched.
        if (sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
            close();
            return false;
        }
        return true;
    }

    void close() {
        sqlite3_close(db);
        db = nullptr;
    }

    sqlite3_stmt* statement(Sql which) {
        sqlite3_stmt*& cached = statements[which];
        if (cached == nullptr && db != nullptr) {
            if (sqlite3_prepare_v3(db, kSqlText[which], -1, SQLITE_PREPARE_PERSISTENT, &cached,
                                   nullptr) != SQLITE_OK) {
                sqlite3_finalize(cached);
                cached = nullptr;
            }
        }
        return cached;
    }

    bool exec(Sql which) {
        Query query(statement(which));
        return query.run();
    }

    Entry readEntry(const std::string& key) {
        Entry entry;
        Query query(statement(kSelectEntry));
        if (!query.bind(1, key) || query.step() != SQLITE_ROW) {
            return entry;
        }
        sqlite3_stmt* row = query.get();
        const int kind = sqlite3_column_int(row, 0);
        if (kind < static_cast<int>(Kind::String) || kind > static_cast<int>(Kind::Bytes)) {
            return entry;
        }
        entry.found = true;
        entry.kind = static_cast<Kind>(kind);
        if (entry.kind == Kind::String) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
            const int length = sqlite3_column_bytes(row, 1);
            if (text != nullptr && length > 0) {
                entry.text.assign(text, static_cast<std::size_t>(length));
            }
        } else {
            entry.number = sqlite3_column_int64(row, 1);
        }
        return entry;
    }

    bool upsertText(const std::string& key, const std::string& text) {
        Query query(statement(kUpsertEntry));
        return query.bind(1, key) && query.bind(2, static_cast<std::int64_t>(Kind::String)) &&
               query.bind(3, text) && query.run();
    }

    bool upsertNumber(const std::string& key, Kind kind, std::int64_t number) {
        Query query(statement(kUpsertEntry));
        return query.bind(1, key) && query.bind(2, static_cast<std::int64_t>(kind)) &&
               query.bind(3, number) && query.run();
    }

    bool deleteChunks(const std::string& key) {
        Query query(statement(kDeleteChunks));
        return query.bind(1, key) && query.run();
    }

    bool insertChunk(const std::string& key, std::int64_t index, const unsigned char* bytes) {
        Query query(statement(kInsertChunk));
        return query.bind(1, key) && query.bind(2, index) &&
               query.bindBlob(3, bytes, static_cast<std::size_t>(kChunkSize)) && query.run();
    }

    // Overwrites part of an existing chunk in place, so only the pages that
    // change are written.
    bool patchChunk(const std::string& key, std::int64_t index, std::int64_t offset,
                    const unsigned char* bytes, std::int64_t length) {
        sqlite3_int64 rowid = 0;
        {
            Query query(statement(kSelectChunkRow));
            if (!query.bind(1, key) || !query.bind(2, index) || query.step() != SQLITE_ROW) {
                return false;
            }
            rowid = sqlite3_column_int64(query.get(), 0);
        }
        sqlite3_blob* blob = nullptr;
        if (sqlite3_blob_open(db, "main", "chunks", "bytes", rowid, 1, &blob) != SQLITE_OK) {
            sqlite3_blob_close(blob);
            return false;
        }
        const bool written = sqlite3_blob_bytes(blob) == kChunkSize &&
                             sqlite3_blob_write(blob, bytes, static_cast<int>(length),
                                                static_cast<int>(offset)) == SQLITE_OK;
        return sqlite3_blob_close(blob) == SQLITE_OK && written;
    }

    // Writes `length` bytes at `offset` of the key's byte value, whose
    // chunks up to `offset` exist already.
    bool writeBytes(const std::string& key, std::int64_t offset, const unsigned char* bytes,
                    std::int64_t length) {
        std::vector<unsigned char> padded;
        while (length > 0) {
            const std::int64_t index = offset / kChunkSize;
            const std::int64_t within = offset % kChunkSize;
            const std::int64_t count = std::min(length, kChunkSize - within);
            bool done = false;
            if (within != 0) {
                done = patchChunk(key, index, within, bytes, count);
            } else if (count == kChunkSize) {
                done = insertChunk(key, index, bytes);
            } else {
                padded.assign(static_cast<std::size_t>(kChunkSize), 0);
                std::memcpy(padded.data(), bytes, static_cast<std::size_t>(count));
                done = insertChunk(key, index, padded.data());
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
};

namespace {

std::unique_ptr<SettingsStore>& appStore() {
    static std::unique_ptr<SettingsStore> store;
    return store;
}

bool lengthFits(std::size_t length) {
    return length <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() / 2);
}

}  // namespace

SettingsStore* SettingsStore::getInstance() {
    std::unique_ptr<SettingsStore>& store = appStore();
    if (!store) {
        FileUtils* files = FileUtils::getInstance();
        const std::string directory = files->getWritablePath();
        files->createDirectory(directory);
        store = std::make_unique<SettingsStore>(directory + "settings.db");
    }
    return store.get();
}

void SettingsStore::resetInstance() {
    appStore().reset();
}

SettingsStore::SettingsStore(const std::string& databasePath)
    : impl_(std::make_unique<Impl>()), path_(databasePath) {
    if (!path_.empty()) {
        impl_->open(path_);
    }
}

SettingsStore::~SettingsStore() = default;

bool SettingsStore::isOpen() const {
    return impl_->db != nullptr;
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& fallback) {
    if (!isOpen()) {
        return fallback;
    }
    Entry entry = impl_->readEntry(key);
    return entry.found && entry.kind == Kind::String ? std::move(entry.text) : fallback;
}

bool SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
    Impl::Transaction transaction(impl_.get());
    return transaction.begun() && impl_->deleteChunks(key) && impl_->upsertText(key, value) &&
           transaction.commit();
}

int SettingsStore::getIntegerForKey(const std::string& key, int fallback) {
    if (!isOpen()) {
        return fallback;
    }
    const Entry entry = impl_->readEntry(key);
    if (!entry.found || entry.kind != Kind::Integer ||
        entry.number < std::numeric_limits<int>::min() ||
        entry.number > std::numeric_limits<int>::max()) {
        return fallback;
    }
    return static_cast<int>(entry.number);
}

bool SettingsStore::setIntegerForKey(const std::string& key, int value) {
    Impl::Transaction transaction(impl_.get());
    return transaction.begun() && impl_->deleteChunks(key) &&
           impl_->upsertNumber(key, Kind::Integer, value) && transaction.commit();
}

std::vector<unsigned char> SettingsStore::getDataForKey(const std::string& key) {
    std::vector<unsigned char> data;
    if (!isOpen()) {
        return data;
    }
    const Entry entry = impl_->readEntry(key);
    if (!entry.found || entry.kind != Kind::Bytes || entry.number <= 0) {
        return data;
    }
    const std::int64_t length = entry.number;
    if (length <= kMaxReserve) {
        data.reserve(static_cast<std::size_t>(length));
    }
    Query query(impl_->statement(kSelectChunks));
    if (!query.bind(1, key)) {
        return data;
    }
    // Chunks are numbered from 0 without gaps; stop at a gap rather than
    // splice unrelated bytes together.
    std::int64_t expected = 0;
    while (static_cast<std::int64_t>(data.size()) < length && query.step() == SQLITE_ROW) {
        sqlite3_stmt* row = query.get();
        if (sqlite3_column_int64(row, 0) != expected) {
            break;
        }
        const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(row, 1));
        const std::int64_t available = sqlite3_column_bytes(row, 1);
        const std::int64_t wanted = length - static_cast<std::int64_t>(data.size());
        const std::int64_t count = std::min({available, wanted, kChunkSize});
        if (bytes == nullptr || count <= 0) {
            break;
        }
        data.insert(data.end(), bytes, bytes + count);
        ++expected;
    }
    return data;
}

std::size_t SettingsStore::getDataSizeForKey(const std::string& key) {
    if (!isOpen()) {
        return 0;
    }
    const Entry entry = impl_->readEntry(key);
    if (!entry.found || entry.kind != Kind::Bytes || entry.number <= 0) {
        return 0;
    }
    return static_cast<std::size_t>(entry.number);
}

bool SettingsStore::setDataForKey(const std::string& key, const unsigned char* bytes,
                                  std::size_t length) {
    if ((bytes == nullptr && length > 0) || !lengthFits(length)) {
        return false;
    }
    const auto size = static_cast<std::int64_t>(length);
    Impl::Transaction transaction(impl_.get());
    return transaction.begun() && impl_->deleteChunks(key) &&
           impl_->writeBytes(key, 0, bytes, size) && impl_->upsertNumber(key, Kind::Bytes, size) &&
           transaction.commit();
}

bool SettingsStore::appendDataForKey(const std::string& key, const unsigned char* bytes,
                                     std::size_t length) {
    if ((bytes == nullptr && length > 0) || !lengthFits(length)) {
        return false;
    }
    Impl::Transaction transaction(impl_.get());
    if (!transaction.begun()) {
        return false;
    }
    const Entry entry = impl_->readEntry(key);
    // Appending to a string or an integer would have to throw it away.
    if (entry.found && (entry.kind != Kind::Bytes || entry.number < 0)) {
        return false;
    }
    const std::int64_t size = entry.found ? entry.number : 0;
    const auto added = static_cast<std::int64_t>(length);
    if (size > std::numeric_limits<std::int64_t>::max() - added) {
        return false;
    }
    return impl_->writeBytes(key, size, bytes, added) &&
           impl_->upsertNumber(key, Kind::Bytes, size + added) && transaction.commit();
}

bool SettingsStore::hasKey(const std::string& key) {
    return isOpen() && impl_->readEntry(key).found;
}

bool SettingsStore::deleteValueForKey(const std::string& key) {
    Impl::Transaction transaction(impl_.get());
    if (!transaction.begun() || !impl_->deleteChunks(key)) {
        return false;
    }
    Query query(impl_->statement(kDeleteEntry));
    return query.bind(1, key) && query.run() && transaction.commit();
}

}  // namespace engine
