/*
 * Keeps whole animal lists in one SQLite table, with a list's headers and rows packed into two
 * blobs. The connection opens on first use: save(), remove() and loadAll() start with open(),
 * which also creates the table and brings an older one up to date. Writes run between BEGIN
 * IMMEDIATE and COMMIT, and a failed step ends in ROLLBACK, so a list is stored whole or stays as
 * it was. Loading checks a stored list against the counts saved beside it and tallies the ones
 * that disagree instead of returning them.
 */
#include "pages/lists/list_store.h"

#include <sqlite3.h>

#include <utility>

#include "engine/settings_store.h"

namespace {

// `columns` and `animals` repeat what the two blobs should decode to, which is how loadAll()
// notices a damaged one. IF NOT EXISTS leaves an older table untouched, so a column added here
// also needs its ALTER TABLE in open().
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS animal_lists("
    " name TEXT PRIMARY KEY NOT NULL,"
    " columns INTEGER NOT NULL,"
    " headers BLOB NOT NULL,"
    " visual_column INTEGER NOT NULL,"
    " name_column INTEGER NOT NULL,"
    " animals INTEGER NOT NULL,"
    " rows BLOB NOT NULL,"
    " imported_at INTEGER NOT NULL DEFAULT 0)";

// Files written before the import time was kept get its column; their
// lists read back with 0 ("not known").
bool hasImportedAt(sqlite3* db) {
    sqlite3_stmt* info = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA table_info(animal_lists)", -1, &info, nullptr) !=
        SQLITE_OK) {
        // Taken as "no such column": open() then tries the ALTER TABLE, and if that fails too, the
        // open fails.
        return false;
    }
    bool found = false;
    while (!found && sqlite3_step(info) == SQLITE_ROW) {
        const auto* column = reinterpret_cast<const char*>(sqlite3_column_text(info, 1));
        found = column != nullptr && std::string_view(column) == "imported_at";
    }
    // The loop can stop with rows left, so the statement is ended here, before open() may alter
    // the table it describes.
    sqlite3_finalize(info);
    return found;
}

// Column names are joined by a character no cell holds.
std::string joinHeaders(const std::vector<std::string>& headers) {
    std::string out;
    for (std::size_t i = 0; i < headers.size(); ++i) {
        if (i > 0) {
            out += AnimalList::kCellSeparator;
        }
        out += headers[i];
    }
    return out;
}

// `any` tells a list without columns from one whose single column has an empty name, as both join
// to an empty text. With it set, n separators give n + 1 names, empty ones included.
std::vector<std::string> splitHeaders(std::string_view text, bool any) {
    std::vector<std::string> headers;
    if (!any) {
        return headers;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(AnimalList::kCellSeparator, start);
        headers.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return headers;
}

// The view points into SQLite's memory and holds only until the statement is stepped or finalized,
// so it must be decoded before that. An empty blob comes back as a null pointer and becomes an
// empty view.
std::string_view blobOf(sqlite3_stmt* statement, int column) {
    const void* data = sqlite3_column_blob(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    if (data == nullptr || size <= 0) {
        return {};
    }
    return {static_cast<const char*>(data), static_cast<std::size_t>(size)};
}

// Owns a prepared statement for one scope. A failed prepare leaves `handle` null, which has to be
// tested before binding; finalizing null does nothing.
struct Statement {
    sqlite3_stmt* handle = nullptr;
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &handle, nullptr) != SQLITE_OK) {
            handle = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(handle); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

}  // namespace

std::string ListStore::appDatabasePath() {
    return engine::SettingsStore::getInstance()->getPath();
}

// Only the path is kept here, so a file that cannot be opened shows as the failure of the first
// call that needs it.
ListStore::ListStore(std::string databasePath) : path_(std::move(databasePath)) {}

ListStore::~ListStore() {
    sqlite3_close(db_);
}

// A failure leaves `db_` null, so the next call tries again from the start.
bool ListStore::open() {
    if (db_ != nullptr) {
        return true;
    }
    if (path_.empty()) {
        return false;
    }
    // NOMUTEX leaves out SQLite's own lock on the connection: one store must not be used by two
    // threads at once.
    if (sqlite3_open_v2(path_.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open can still hand back a handle, and that has to be closed too.
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    // The settings store may be writing on its own connection.
    sqlite3_busy_timeout(db_, 2000);
    // The order matters: the table must exist before hasImportedAt() looks at its columns. A table
    // just created has the column already and skips the ALTER.
    if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=FULL") || !exec(kSchema) ||
        (!hasImportedAt(db_) &&
         !exec("ALTER TABLE animal_lists ADD COLUMN imported_at INTEGER NOT NULL DEFAULT 0"))) {
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    return true;
}

bool ListStore::exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool ListStore::save(const AnimalList& list, bool& replaced) {
    replaced = false;
    // IMMEDIATE takes the write lock before the lookup, so no other connection can add or remove
    // the name between the lookup and the upsert.
    if (!open() || !exec("BEGIN IMMEDIATE")) {
        return false;
    }
    bool ok = true;
    bool existed = false;
    {
        Statement find(db_, "SELECT 1 FROM animal_lists WHERE name = ?1");
        ok = find.handle != nullptr &&
             sqlite3_bind_text(find.handle, 1, list.name().data(),
                               static_cast<int>(list.name().size()), SQLITE_STATIC) == SQLITE_OK;
        const int step = ok ? sqlite3_step(find.handle) : SQLITE_ERROR;
        // A row and no row are both good answers; anything else is an error and skips the upsert.
        ok = ok && (step == SQLITE_ROW || step == SQLITE_DONE);
        existed = step == SQLITE_ROW;
    }
    if (ok) {
        // Updated in place, so a list keeps its place among the others.
        Statement upsert(db_,
                         "INSERT INTO animal_lists(name, headers, visual_column, name_column,"
                         " animals, rows, columns, imported_at)"
                         " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"
                         " ON CONFLICT(name) DO UPDATE SET headers = excluded.headers,"
                         " imported_at = excluded.imported_at,"
                         " columns = excluded.columns,"
                         " visual_column = excluded.visual_column,"
                         " name_column = excluded.name_column, animals = excluded.animals,"
                         " rows = excluded.rows");
        // Bound below without a copy (SQLITE_STATIC), so both must be named locals that live past
        // the step, not temporaries.
        const std::string headers = joinHeaders(list.headers());
        const std::string rows = list.rowsToBytes();
        // The chain stops at the first failure, so the statement runs only with all eight values
        // bound.
        ok = upsert.handle != nullptr &&
             sqlite3_bind_text(upsert.handle, 1, list.name().data(),
                               static_cast<int>(list.name().size()), SQLITE_STATIC) == SQLITE_OK &&
             sqlite3_bind_blob64(upsert.handle, 2, headers.data(), headers.size(), SQLITE_STATIC) ==
                 SQLITE_OK &&
             sqlite3_bind_int(upsert.handle, 3, list.visualColumn()) == SQLITE_OK &&
             sqlite3_bind_int(upsert.handle, 4, list.nameColumn()) == SQLITE_OK &&
             sqlite3_bind_int64(upsert.handle, 5, static_cast<sqlite3_int64>(list.size())) ==
                 SQLITE_OK &&
             sqlite3_bind_blob64(upsert.handle, 6, rows.data(), rows.size(), SQLITE_STATIC) ==
                 SQLITE_OK &&
             sqlite3_bind_int64(upsert.handle, 7,
                                static_cast<sqlite3_int64>(list.headers().size())) == SQLITE_OK &&
             sqlite3_bind_int64(upsert.handle, 8, list.importedAt()) == SQLITE_OK &&
             sqlite3_step(upsert.handle) == SQLITE_DONE;
    }
    ok = ok && exec("COMMIT");
    if (!ok) {
        // Also reached when COMMIT itself fails, which can leave the transaction open and would
        // make the next BEGIN fail.
        exec("ROLLBACK");
        return false;
    }
    // Set only after the commit, so `replaced` stays false whenever the save fails.
    replaced = existed;
    return true;
}

bool ListStore::remove(const std::string& name) {
    if (!open() || !exec("BEGIN IMMEDIATE")) {
        return false;
    }
    bool ok = false;
    {
        Statement erase(db_, "DELETE FROM animal_lists WHERE name = ?1");
        // Deleting a name that is not stored also steps to DONE, so it counts as a success.
        ok = erase.handle != nullptr &&
             sqlite3_bind_text(erase.handle, 1, name.data(), static_cast<int>(name.size()),
                               SQLITE_STATIC) == SQLITE_OK &&
             sqlite3_step(erase.handle) == SQLITE_DONE;
    }
    ok = ok && exec("COMMIT");
    if (!ok) {
        exec("ROLLBACK");
    }
    return ok;
}

bool ListStore::loadAll(std::vector<AnimalList>& lists, int& unreadable) {
    lists.clear();
    unreadable = 0;
    if (!open()) {
        return false;
    }
    // The column numbers used below follow this SELECT, not the table: the rows are 5, the column
    // count 6.
    Statement all(db_,
                  "SELECT name, headers, visual_column, name_column, animals, rows, columns,"
                  " imported_at FROM animal_lists ORDER BY rowid");
    if (all.handle == nullptr) {
        return false;
    }
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(all.handle)) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(all.handle, 0));
        const int visual = sqlite3_column_int(all.handle, 2);
        const int nameColumn = sqlite3_column_int(all.handle, 3);
        const sqlite3_int64 count = sqlite3_column_int64(all.handle, 4);
        const std::string_view headerText = blobOf(all.handle, 1);
        const sqlite3_int64 columns = sqlite3_column_int64(all.handle, 6);
        std::vector<std::string> headers = splitHeaders(headerText, columns > 0);
        AnimalList list(name != nullptr ? name : "", std::move(headers), visual, nameColumn);
        list.setImportedAt(sqlite3_column_int64(all.handle, 7));
        // Whole means that the rows decode, that both counts agree with the saved ones, and that
        // neither special column lies past the headers: with 3 headers, 2 passes and 3 does not.
        const bool whole = list.rowsFromBytes(blobOf(all.handle, 5)) &&
                           static_cast<sqlite3_int64>(list.size()) == count &&
                           static_cast<sqlite3_int64>(list.headers().size()) == columns &&
                           visual < static_cast<int>(list.headers().size()) &&
                           nameColumn < static_cast<int>(list.headers().size());
        if (whole) {
            lists.push_back(std::move(list));
        } else {
            ++unreadable;
        }
    }
    // Any result but a row ends the loop. DONE means the table was read to its end; after an error
    // `lists` may hold only a part.
    return step == SQLITE_DONE;
}
