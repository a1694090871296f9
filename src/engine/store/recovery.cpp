/*
 * Rebuilds a settings file that is damaged, keeping what still reads back. Salvaging collects
 * values from the old file, and `buildFresh` writes them with a report into a new file beside it;
 * `copyOpenToFresh` instead copies a whole open database. The new file has one name while it is
 * being built and another once it is complete and on disk, and only then does `swapInFresh` put it
 * at the real path. That second name lets `finishInterruptedRecovery` complete a swap that was cut
 * short. `takeStoredReport` later reads the report out of the file and removes it.
 */
#include "engine/store/recovery.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "engine/local_time.h"
#include "engine/log/log.h"

#include <sqlite3.h>

#include <cstring>
#include <map>

namespace engine::store {

namespace {

// SQLite finds these files by appending the suffix to the database's own path, so they must be
// moved or removed together with it.
constexpr const char* kCompanions[] = {"-wal", "-shm"};

// Uses lstat, so a symbolic link whose target is gone still counts as an existing name. Any lstat
// error counts as absence.
bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Local time to the second, with fixed-width fields so names sort by time. Two calls within one
// second give the same text, which is why `setAside` also tries numbered names.
std::string timeStamp() {
    const LocalTime now = getLocalTime();
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d", now.year, now.month, now.day,
                  now.hour, now.minute, now.second);
    return text;
}

// The companion names must be free too: an old "-wal" beside a newly moved file would be taken for
// that file's own journal.
bool nameIsFree(const std::string& candidate) {
    if (exists(candidate)) {
        return false;
    }
    for (const char* suffix : kCompanions) {
        if (exists(candidate + suffix)) {
            return false;
        }
    }
    return true;
}

// The companions ("-wal", "-shm") that reading a set-aside or damaged file
// would leave beside it go again when the read ends, so the file is left as
// it was found.
class CompanionCleanup {
  public:
    // Must run before the database is opened, because it remembers which companions are missing at
    // that moment. One that is already there may hold committed data and is never removed.
    explicit CompanionCleanup(const std::string& path) {
        for (const char* suffix : kCompanions) {
            if (!exists(path + suffix)) {
                created_.push_back(path + suffix);
            }
        }
    }
    // The connection has to be closed by now. Users declare this object before their Database, so
    // that it is destroyed after it. Unlinking a file that never appeared simply fails.
    ~CompanionCleanup() {
        for (const std::string& companion : created_) {
            ::unlink(companion.c_str());
        }
    }
    CompanionCleanup(const CompanionCleanup&) = delete;
    CompanionCleanup& operator=(const CompanionCleanup&) = delete;

  private:
    std::vector<std::string> created_;
};

// The chunk rows of the damaged file, found by a scan of the table itself
// in rowid order (no index: a damaged index must not hide intact rows), and
// read piece by piece, so one unreadable page costs only the records on it.
struct ScannedChunk {
    std::vector<unsigned char> bytes;
    std::vector<bool> readable;  // per byte
};
using ScannedValue = std::map<std::int64_t, ScannedChunk>;

// SQLite's default page size: the most one overwritten page can hold.
constexpr int kSuspectBytes = 4096;

// Reads `length` bytes at `offset` of the blob, in pieces that end on the
// value's record seams, marking what read back.
void readPieces(sqlite3_blob* blob, std::int64_t chunkStart, std::size_t recordSize,
                ScannedChunk& chunk) {
    const int size = sqlite3_blob_bytes(blob);
    chunk.bytes.assign(static_cast<std::size_t>(size), 0);
    chunk.readable.assign(static_cast<std::size_t>(size), false);
    // The quick path: when the whole blob reads back, no piecewise read is needed and every byte
    // is marked readable.
    if (sqlite3_blob_read(blob, chunk.bytes.data(), size, 0) == SQLITE_OK) {
        chunk.readable.assign(static_cast<std::size_t>(size), true);
        return;
    }
    // Without a record size the value is kept only when all of it reads, so finding the readable
    // parts of this chunk would gain nothing.
    if (recordSize == 0) {
        return;
    }
    int at = 0;
    int firstFailure = -1;
    while (at < size) {
        // Records are counted from the start of the value, not of the chunk. With 100-byte
        // records, the chunk starting at 65536 begins 36 bytes into a record, so its first piece
        // is 64 bytes and the following ones are 100.
        const auto global = static_cast<std::uint64_t>(chunkStart) + static_cast<std::uint64_t>(at);
        const auto toSeam = static_cast<int>(recordSize - global % recordSize);
        const int count = std::min(toSeam, size - at);
        if (sqlite3_blob_read(blob, chunk.bytes.data() + at, count, at) == SQLITE_OK) {
            std::fill(chunk.readable.begin() + at, chunk.readable.begin() + at + count, true);
        } else if (firstFailure < 0) {
            firstFailure = at;
        }
        at += count;
    }
    // A page overwritten (zeroed, say) reads back "fine" and only breaks the
    // chain to the pages after it: the page's worth of bytes before the
    // first failure is not trusted either.
    if (firstFailure >= 0) {
        // A first failure at 10000 withdraws bytes 5904 to 9999; one at 1000 withdraws everything
        // from 0 to 999.
        const int from = std::max(0, firstFailure - kSuspectBytes);
        std::fill(chunk.readable.begin() + from, chunk.readable.begin() + firstFailure, false);
    }
}

// Returns the chunks by key and then by index; `sizes` gives the record size for keys that have
// one. An unusable connection or table gives an empty map, not an error. If two rows have the same
// key and index, the one with the higher rowid wins.
std::map<std::string, ScannedValue> scanChunks(Database& damaged,
                                               const std::map<std::string, std::size_t>& sizes) {
    std::map<std::string, ScannedValue> values;
    sqlite3* db = damaged.handle();
    if (db == nullptr) {
        return values;
    }
    sqlite3_stmt* scan = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT rowid, key, idx FROM chunks NOT INDEXED WHERE rowid > ?1 "
                           "ORDER BY rowid",
                           -1, &scan, nullptr) != SQLITE_OK) {
        sqlite3_finalize(scan);
        return values;
    }
    // Past a page that cannot be read the scan starts again further on.
    constexpr int kMostSkips = 24;
    // The last rowid seen; each restart asks for rows beyond it.
    sqlite3_int64 after = 0;
    int skips = 0;
    while (skips <= kMostSkips) {
        sqlite3_reset(scan);
        sqlite3_bind_int64(scan, 1, after);
        int code = SQLITE_ROW;
        while ((code = sqlite3_step(scan)) == SQLITE_ROW) {
            const sqlite3_int64 rowid = sqlite3_column_int64(scan, 0);
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(scan, 1));
            // The length is taken from SQLite, so a key with a zero byte inside it is kept whole.
            const std::string name =
                key != nullptr
                    ? std::string(key, static_cast<std::size_t>(sqlite3_column_bytes(scan, 1)))
                    : std::string();
            const std::int64_t index = sqlite3_column_int64(scan, 2);
            // Advanced before the row is judged, so a restart does not come back to a row that was
            // skipped or could not be read.
            after = rowid;
            if (index < 0) {
                continue;
            }
            sqlite3_blob* blob = nullptr;
            // The blob is opened by rowid apart from the scan, so a failure in its content loses
            // this chunk and the scan goes on. Blobs of another size are ignored, because
            // positions in the value are computed from full chunks.
            if (sqlite3_blob_open(db, "main", "chunks", "bytes", rowid, 0, &blob) == SQLITE_OK &&
                sqlite3_blob_bytes(blob) == kChunkSize) {
                const auto rule = sizes.find(name);
                ScannedChunk chunk;
                readPieces(blob, index * kChunkSize, rule != sizes.end() ? rule->second : 0, chunk);
                values[name][index] = std::move(chunk);
            }
            sqlite3_blob_close(blob);
        }
        if (code == SQLITE_DONE) {
            break;
        }
        // The jump doubles with each failure: 1, 2, 4 rowids and so on. Single bad rows cost
        // little, while a long damaged stretch is still crossed in few tries. The count is not
        // reset by rows read in between, so the number of restarts is bounded.
        after += std::int64_t{1} << skips;
        ++skips;
    }
    sqlite3_finalize(scan);
    return values;
}

// Whether bytes [from, from + count) of the value all read back; copies them.
bool copyReadable(const ScannedValue& value, std::int64_t from, std::size_t count,
                  unsigned char* out) {
    // Each pass copies up to the end of one chunk. For 100 bytes from 65500 the first pass takes
    // 36 bytes from chunk 0 and the second 64 from chunk 1. A missing chunk or a single unreadable
    // byte fails the call, possibly after part of `out` was written. A count of 0 succeeds.
    for (std::size_t done = 0; done < count;) {
        const std::int64_t at = from + static_cast<std::int64_t>(done);
        const auto found = value.find(at / kChunkSize);
        if (found == value.end()) {
            return false;
        }
        const auto within = static_cast<std::size_t>(at % kChunkSize);
        const std::size_t take = std::min(count - done, found->second.bytes.size() - within);
        if (within >= found->second.bytes.size() || take == 0) {
            return false;
        }
        for (std::size_t i = 0; i < take; ++i) {
            if (!found->second.readable[within + i]) {
                return false;
            }
        }
        std::memcpy(out + done, found->second.bytes.data() + within, take);
        done += take;
    }
    return true;
}

// Joins the readable settings rows with the scanned chunks. Strings and integers are taken as they
// are; byte values are kept whole or record by record, depending on whether their key has a rule
// with a size. Each entry ends up in either `salvagedKeys` or `lostKeys`.
void readValues(Database& damaged, const std::map<std::string, RecordRule>& rules,
                std::vector<SalvagedValue>& values, StoreRecovery& report) {
    std::map<std::string, std::size_t> sizes;
    for (const auto& [key, rule] : rules) {
        sizes[key] = rule.size;
    }
    const std::map<std::string, ScannedValue> scanned = scanChunks(damaged, sizes);
    for (auto& [key, entry] : damaged.readableEntries()) {
        if (entry.kind != Kind::Bytes) {
            values.push_back({key, entry, {}});
            report.salvagedKeys.push_back(key);
            continue;
        }
        const auto rule = rules.find(key);
        const std::size_t recordSize = rule != rules.end() ? rule->second.size : 0;
        const std::int64_t length = entry.number;
        const auto chunks = scanned.find(key);
        std::vector<unsigned char> bytes;
        bool keep = false;
        if (length >= 0 && chunks != scanned.end()) {
            // With no record size there is no way to tell which part would still make sense, so
            // one unreadable byte loses the value.
            if (recordSize == 0) {
                bytes.resize(static_cast<std::size_t>(length));
                keep = copyReadable(chunks->second, 0, bytes.size(), bytes.data());
            } else {
                // Integer division drops an incomplete record at the end: 1050 bytes of 100-byte
                // records count as 10, and the last 50 bytes are ignored.
                const std::size_t stored = static_cast<std::size_t>(length) / recordSize;
                std::vector<unsigned char> record(recordSize);
                for (std::size_t k = 0; k < stored; ++k) {
                    // Reading back is not enough: the rule's `keep`, when set, can refuse a record
                    // by its content. Accepted records are packed together, so those after a
                    // dropped one move forward.
                    if (copyReadable(chunks->second, static_cast<std::int64_t>(k * recordSize),
                                     recordSize, record.data()) &&
                        (!rule->second.keep || rule->second.keep(record.data()))) {
                        bytes.insert(bytes.end(), record.begin(), record.end());
                    }
                }
                report.records[key] = {bytes.size() / recordSize, stored};
                // A value that held no complete record is kept as an empty one. A value that had
                // records but saved none is lost.
                keep = !bytes.empty() || stored == 0;
            }
        } else if (length == 0) {
            // An empty byte value has no chunks to find, so their absence is no loss here.
            keep = true;
        } else if (recordSize > 0 && length > 0) {
            // The length is known though no chunk was found, so the report can still say how many
            // records were lost.
            report.records[key] = {0, static_cast<std::size_t>(length) / recordSize};
        }
        if (!keep) {
            report.lostKeys.push_back(key);
            continue;
        }
        // The stored length must match the bytes actually kept, which can be fewer than the
        // damaged file claimed.
        entry.number = static_cast<std::int64_t>(bytes.size());
        values.push_back({key, entry, std::move(bytes)});
        report.salvagedKeys.push_back(key);
    }
}

}  // namespace

// Moves the file and its companions to an unused name and appends each new path to `moved`, the
// main file first. False means that the main file could not be renamed and nothing was moved.
bool setAside(const std::string& path, std::vector<std::string>& moved) {
    const std::string base = path + ".damaged-" + timeStamp();
    std::string target = base;
    // The first try has no number; later ones end in -2, -3 and so on, until the name and both
    // companion names are free.
    for (int number = 2; !nameIsFree(target); ++number) {
        target = base + "-" + std::to_string(number);
    }
    if (::rename(path.c_str(), target.c_str()) != 0) {
        return false;
    }
    moved.push_back(target);
    for (const char* suffix : kCompanions) {
        const std::string companion = path + suffix;
        if (!exists(companion)) {
            continue;
        }
        // The companion takes the new name plus its suffix, so SQLite still pairs it with the
        // set-aside file and can read what the journal holds.
        if (::rename(companion.c_str(), (target + suffix).c_str()) == 0) {
            moved.push_back(target + suffix);
        } else {
            // A journal left beside the fresh file would be read into it.
            ::unlink(companion.c_str());
        }
    }
    return true;
}

// A file that cannot be opened gives an empty list and leaves `report` as it was.
std::vector<SalvagedValue> salvage(const std::string& path,
                                   const std::map<std::string, RecordRule>& recordRules,
                                   StoreRecovery& report) {
    std::vector<SalvagedValue> values;
    const CompanionCleanup cleanup(path);
    Database damaged;
    if (damaged.openToRead(path)) {
        readValues(damaged, recordRules, values, report);
    }
    // Closed before `cleanup` runs, so no connection is using the companions when they are
    // unlinked.
    damaged.close();
    return values;
}

namespace {

// One row with a null key carries the problem and the set-aside path; each further row holds the
// record counts of one key.
constexpr const char* kReportSchema =
    "CREATE TABLE IF NOT EXISTS recovery_report("
    "  problem TEXT, aside TEXT, key TEXT, kept INTEGER, stored INTEGER)";

// Keeps the final slash, so "/a" gives "/" and not an empty string. A bare file name gives the
// current folder.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// Also used on folders: a rename is sure to survive a power loss only once the folder holding the
// name has been synced.
bool syncPath(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

void removeWithCompanions(const std::string& path) {
    ::unlink(path.c_str());
    for (const char* suffix : kCompanions) {
        ::unlink((path + suffix).c_str());
    }
}

bool exec(sqlite3* db, const char* sql) {
    return db != nullptr && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Leaves the transaction to the caller. The table, once created, is not removed here when a later
// insert fails.
bool writeReport(sqlite3* db, const StoreRecovery& report, const std::string& aside) {
    if (!exec(db, kReportSchema)) {
        return false;
    }
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO recovery_report VALUES(?1, ?2, ?3, ?4, ?5)", -1,
                           &insert, nullptr) != SQLITE_OK) {
        sqlite3_finalize(insert);
        return false;
    }
    bool ok = true;
    auto row = [&](const std::string* key, std::size_t kept, std::size_t stored) {
        sqlite3_reset(insert);
        sqlite3_bind_text(insert, 1, report.problem.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, aside.c_str(), -1, SQLITE_TRANSIENT);
        if (key != nullptr) {
            sqlite3_bind_text(insert, 3, key->c_str(), -1, SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(insert, 3);
        }
        sqlite3_bind_int64(insert, 4, static_cast<sqlite3_int64>(kept));
        sqlite3_bind_int64(insert, 5, static_cast<sqlite3_int64>(stored));
        // After the first failed insert no other is tried, and `ok` stays false.
        ok = ok && sqlite3_step(insert) == SQLITE_DONE;
    };
    // Written even when no key has counts, so a finished recovery can always be recognised by at
    // least one row.
    row(nullptr, 0, 0);
    for (const auto& [key, records] : report.records) {
        row(&key, records.kept, records.stored);
    }
    sqlite3_finalize(insert);
    return ok;
}

// Doubles quotes inside the name, as SQL requires for identifiers: a"b becomes "a""b". Table names
// cannot be bound as parameters.
std::string quotedName(const std::string& name) {
    std::string quoted = "\"";
    for (const char c : name) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

// Copies one table's rows from `from` into the same table of `to`, created
// there from its own schema text. False when a row does not read back or
// cannot be written.
bool copyTable(sqlite3* from, sqlite3* to, const std::string& name, const std::string& schema) {
    if (!exec(to, schema.c_str())) {
        return false;
    }
    const std::string quoted = quotedName(name);
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* insert = nullptr;
    bool ok = sqlite3_prepare_v2(from, ("SELECT * FROM " + quoted).c_str(), -1, &select, nullptr) ==
              SQLITE_OK;
    const int columns = ok ? sqlite3_column_count(select) : 0;
    if (ok && columns > 0) {
        std::string sql = "INSERT INTO " + quoted + " VALUES(?";
        for (int i = 1; i < columns; ++i) {
            sql += ",?";
        }
        sql += ")";
        ok = sqlite3_prepare_v2(to, sql.c_str(), -1, &insert, nullptr) == SQLITE_OK;
    }
    int code = SQLITE_DONE;
    // Values are bound as SQLite holds them, so each keeps its storage type. The loop ends on a
    // failed insert, on the last row or on a read error.
    while (ok && (code = sqlite3_step(select)) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            sqlite3_bind_value(insert, i + 1, sqlite3_column_value(select, i));
        }
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_finalize(select);
    // A read error also ends the loop, so only SQLITE_DONE proves that the whole table was read.
    return ok && code == SQLITE_DONE;
}

// Tables beside the store's own (data kept in the same file by the app,
// such as imported lists) move into the fresh file too, each whole or not
// at all: a table that does not read back whole is left out and named.
bool copyOtherTables(Database& fresh, const std::string& damagedPath) {
    const CompanionCleanup cleanup(damagedPath);
    Database damaged;
    if (!damaged.openToRead(damagedPath)) {
        // These tables are an extra: when the old file does not open, the rebuild goes on without
        // them.
        return true;
    }
    std::vector<std::pair<std::string, std::string>> tables;
    sqlite3_stmt* list = nullptr;
    // Leaves out SQLite's own tables and those the rebuild fills by other means. The underscore is
    // escaped because LIKE would otherwise match any character there.
    if (sqlite3_prepare_v2(damaged.handle(),
                           "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND "
                           "sql IS NOT NULL AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND "
                           "name NOT IN ('settings', 'chunks', 'recovery_report')",
                           -1, &list, nullptr) == SQLITE_OK) {
        while (sqlite3_step(list) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(list, 0));
            const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(list, 1));
            if (name != nullptr && sql != nullptr) {
                tables.emplace_back(name, sql);
            }
        }
    }
    sqlite3_finalize(list);
    sqlite3* to = fresh.handle();
    for (const auto& [name, schema] : tables) {
        // Each table gets its own savepoint, so a failed copy can be undone without touching the
        // tables copied before it.
        if (!exec(to, "SAVEPOINT copy_table")) {
            return false;
        }
        if (copyTable(damaged.handle(), to, name, schema)) {
            if (!exec(to, "RELEASE copy_table")) {
                return false;
            }
            continue;
        }
        // ROLLBACK TO undoes the partial table but leaves the savepoint open, so RELEASE must
        // follow. If either fails, the state of the fresh file is unknown and the build is given
        // up.
        if (fresh.lastErrorWasNoRoom() ||
            !(exec(to, "ROLLBACK TO copy_table") && exec(to, "RELEASE copy_table"))) {
            return false;
        }
        log::warning(
            "store: the table \"%s\" of the damaged file could not be read whole; "
            "it is not in the rebuilt file",
            name.c_str());
    }
    return true;
}

}  // namespace

// A file with this name may be incomplete, so it is deleted and never used.
std::string buildingName(const std::string& path) {
    return path + ".restoring";
}

// A file with this name was built and synced completely, so it can take the real path even after a
// restart.
std::string readyName(const std::string& path) {
    return path + ".restored";
}

namespace {

// A fresh file that was built whole reaches the disk, then takes the name
// that says it is ready; one that was not leaves nothing behind.
bool markReady(bool built, const std::string& building, const std::string& path, bool& noRoom) {
    // The order matters: the content is synced before the rename, so the ready name cannot appear
    // on disk ahead of the data. The folder is synced last to make the new name itself durable.
    built = built && syncPath(building, O_RDONLY) &&
            ::rename(building.c_str(), readyName(path).c_str()) == 0 &&
            syncPath(folderOf(path), O_RDONLY | O_DIRECTORY);
    if (!built) {
        if (errno == ENOSPC) {
            noRoom = true;
        }
        removeWithCompanions(building);
        removeWithCompanions(readyName(path));
    }
    return built;
}

}  // namespace

// Builds the replacement up to its ready name and leaves the file at `path` where it is. On false
// neither the building nor the ready file is meant to remain, and `values` can be used for another
// try.
bool buildFresh(const std::string& path, const std::vector<SalvagedValue>& values,
                const StoreRecovery& report, bool& noRoom) {
    noRoom = false;
    const std::string building = buildingName(path);
    // Leftovers of an earlier try must go first, or opening would add to an old database instead
    // of starting an empty one.
    removeWithCompanions(building);
    removeWithCompanions(readyName(path));
    bool built = false;
    {
        Database fresh;
        std::string problem;
        if (fresh.open(building, problem) == OpenResult::Opened) {
            const std::string aside = path + ".damaged-" + timeStamp();
            // The report is committed before `restore` starts, because `restore` opens a
            // transaction of its own and SQLite does not nest them.
            built = fresh.begin() && writeReport(fresh.handle(), report, aside) && fresh.commit();
            // The checkpoint comes last: `markReady` syncs and renames only the main file, so rows
            // still in the WAL would be left behind.
            built = built && restore(fresh, values) && copyOtherTables(fresh, path) &&
                    fresh.checkpoint();
        }
        noRoom = fresh.lastErrorWasNoRoom();
        fresh.close();
    }
    return markReady(built, building, path, noRoom);
}

// Does the same for a connection that is already open, which stays open. No companions are cleaned
// up, since they belong to that connection.
std::vector<SalvagedValue> salvageOpen(Database& db,
                                       const std::map<std::string, RecordRule>& recordRules,
                                       StoreRecovery& report) {
    std::vector<SalvagedValue> values;
    readValues(db, recordRules, values, report);
    return values;
}

// For a database that still reads as a whole: SQLite copies all of its tables, so neither
// salvaging nor `restore` is needed. Only the report is added afterwards.
bool copyOpenToFresh(Database& db, const std::string& path, const StoreRecovery& report,
                     bool& noRoom) {
    noRoom = false;
    const std::string building = buildingName(path);
    removeWithCompanions(building);
    removeWithCompanions(readyName(path));
    sqlite3_stmt* copy = nullptr;
    // VACUUM INTO refuses a target that already has content, which is another reason for the
    // removal above. It writes a newly packed copy and does not change the source.
    int code = sqlite3_prepare_v2(db.handle(), "VACUUM INTO ?1", -1, &copy, nullptr);
    if (code == SQLITE_OK) {
        sqlite3_bind_text(copy, 1, building.c_str(), -1, SQLITE_TRANSIENT);
        code = sqlite3_step(copy);
    }
    sqlite3_finalize(copy);
    bool built = code == SQLITE_DONE;
    // The low byte is the primary result code; the mask drops the detail that extended codes add
    // above it.
    noRoom = (code & 0xff) == SQLITE_FULL;
    if (built) {
        Database fresh;
        std::string problem;
        // Skips the quick check, which would read the whole new copy again.
        built = fresh.open(building, problem, false) == OpenResult::Opened && fresh.begin() &&
                writeReport(fresh.handle(), report, "") && fresh.commit() && fresh.checkpoint();
        noRoom = noRoom || fresh.lastErrorWasNoRoom();
        fresh.close();
    }
    return markReady(built, building, path, noRoom);
}

// Needs the ready file that a successful build left behind. If the last rename fails after the old
// file was moved, the ready file is still there and `finishInterruptedRecovery` can put it in
// place.
bool swapInFresh(const std::string& path, StoreRecovery& report) {
    if (exists(path)) {
        if (!setAside(path, report.setAside)) {
            return false;
        }
    } else {
        // A journal left by a file that is gone would be read into the
        // fresh one.
        for (const char* suffix : kCompanions) {
            ::unlink((path + suffix).c_str());
        }
    }
    return ::rename(readyName(path).c_str(), path.c_str()) == 0 &&
           syncPath(folderOf(path), O_RDONLY | O_DIRECTORY);
}

// Meant to run before the file at `path` is opened, as it may replace that file. A half-built file
// is thrown away; a ready one takes over, with whatever is at `path` set aside first.
void finishInterruptedRecovery(const std::string& path) {
    removeWithCompanions(buildingName(path));
    if (!exists(readyName(path))) {
        return;
    }
    std::vector<std::string> moved;
    // When the old file cannot be moved, the ready file is left for a later call and nothing is
    // overwritten.
    if (exists(path) && !setAside(path, moved)) {
        return;
    }
    if (::rename(readyName(path).c_str(), path.c_str()) == 0) {
        syncPath(folderOf(path), O_RDONLY | O_DIRECTORY);
    }
}

// Fills `report` from the rows that `writeReport` stored, and returns whether there were any.
bool takeStoredReport(Database& db, StoreRecovery& report) {
    sqlite3* handle = db.handle();
    sqlite3_stmt* query = nullptr;
    // A file that was not rebuilt has no such table, so a failed prepare is the ordinary answer
    // "no report".
    if (handle == nullptr ||
        sqlite3_prepare_v2(handle, "SELECT problem, aside, key, kept, stored FROM recovery_report",
                           -1, &query, nullptr) != SQLITE_OK) {
        sqlite3_finalize(query);
        return false;
    }
    bool found = false;
    while (sqlite3_step(query) == SQLITE_ROW) {
        found = true;
        auto text = [&](int column) {
            const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(query, column));
            return value != nullptr ? std::string(value) : std::string();
        };
        report.happened = true;
        report.problem = text(0);
        // A path already in the report comes from an actual move and is preferred to the stored
        // one.
        if (report.setAside.empty() && !text(1).empty()) {
            report.setAside.push_back(text(1));
        }
        if (sqlite3_column_type(query, 2) != SQLITE_NULL) {
            report.records[text(2)] = {static_cast<std::size_t>(sqlite3_column_int64(query, 3)),
                                       static_cast<std::size_t>(sqlite3_column_int64(query, 4))};
        }
    }
    sqlite3_finalize(query);
    if (found) {
        // Dropping the table makes the report a one-time message: the next call finds none.
        exec(handle, "DROP TABLE recovery_report");
    }
    return found;
}

// Writes all values in one transaction. An early return leaves it uncommitted and its destructor
// rolls it back, so the file gets every value or none.
bool restore(Database& db, const std::vector<SalvagedValue>& values) {
    Transaction transaction(db);
    if (!transaction.begun()) {
        return false;
    }
    for (const SalvagedValue& value : values) {
        // Old chunks go first for every kind, so none are left over from a longer byte value or
        // from a key that now holds text or a number.
        bool written = db.deleteChunks(value.key);
        switch (value.entry.kind) {
            case Kind::String:
                written = written && db.upsertText(value.key, value.entry.text);
                break;
            case Kind::Integer:
                written = written && db.upsertNumber(value.key, Kind::Integer, value.entry.number);
                break;
            case Kind::Bytes:
                // The entry's number is the length of the chunks just written, so both are taken
                // from the same vector.
                written = written &&
                          db.writeBytes(value.key, 0, value.bytes.data(),
                                        static_cast<std::int64_t>(value.bytes.size())) &&
                          db.upsertNumber(value.key, Kind::Bytes,
                                          static_cast<std::int64_t>(value.bytes.size()));
                break;
        }
        if (!written) {
            return false;
        }
    }
    return transaction.commit();
}

}  // namespace engine::store
