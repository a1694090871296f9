#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/settings_store.h"
#include "engine/store/database.h"

namespace engine::store {

// A value read back from a damaged file, to be written into a fresh one.
struct SalvagedValue {
    std::string key;
    Entry entry;  // for bytes, `number` is the length kept
    std::vector<unsigned char> bytes;
};

// How to salvage a byte value of fixed-size records: record by record, each
// kept when it reads back whole and `keep` (when set) accepts it.
struct RecordRule {
    std::size_t size = 0;
    std::function<bool(const unsigned char*)> keep;
};

// Moves the database at `path` and its "-wal" / "-shm" aside, to `path` +
// ".damaged-" + the local time (with a number added when that name is
// taken), and lists the new names in `moved`, the database first. False when
// the database itself could not be moved.
bool setAside(const std::string& path, std::vector<std::string>& moved);

// Every value of the database at `path` that still reads back whole, its
// chunks found by a scan of their table in rowid order; for a key in
// `recordRules`, every record that reads back whole and passes its rule, in
// order. Fills the report's key lists and record counts.
std::vector<SalvagedValue> salvage(const std::string& path,
                                   const std::map<std::string, RecordRule>& recordRules,
                                   StoreRecovery& report);

// The fresh file of a recovery is built under `path` + ".restoring" and,
// once complete and synced, renamed to `path` + ".restored"; only then is
// the damaged file set aside and the fresh one renamed into place. A kill
// at any moment leaves the damaged file in place or a complete fresh one.
std::string buildingName(const std::string& path);
std::string readyName(const std::string& path);

// Builds the complete fresh file from `values` with `report` inside it,
// synced and renamed to its ready name. False, leaving nothing behind, when
// it cannot be written; `noRoom` then tells whether the disk was full.
[[nodiscard]] bool buildFresh(const std::string& path, const std::vector<SalvagedValue>& values,
                              const StoreRecovery& report, bool& noRoom);
// Sets the damaged file aside (its names into `report`; none when there is
// no file at `path` any more) and renames the ready fresh file into its
// place.
[[nodiscard]] bool swapInFresh(const std::string& path, StoreRecovery& report);
// At open: drops a fresh file left half built and finishes a swap that a
// kill interrupted.
void finishInterruptedRecovery(const std::string& path);
// Takes the report a recovery left in the file (when there is one) and
// removes it, so that it is told once.
bool takeStoredReport(Database& db, StoreRecovery& report);

// Every value of the open store `db` as `salvage` reads a damaged file's,
// from its own connection (which still reads the file it opened, deleted
// or replaced under it since).
std::vector<SalvagedValue> salvageOpen(Database& db,
                                       const std::map<std::string, RecordRule>& recordRules,
                                       StoreRecovery& report);
// Copies the whole open store `db` (every table) into a fresh file with
// `report` inside, synced and renamed to its ready name, as `buildFresh`
// does from salvaged values. False, leaving nothing behind, when it cannot
// be written; `noRoom` then tells whether the disk was full.
[[nodiscard]] bool copyOpenToFresh(Database& db, const std::string& path,
                                   const StoreRecovery& report, bool& noRoom);

// Writes the salvaged values into `db` in one transaction.
[[nodiscard]] bool restore(Database& db, const std::vector<SalvagedValue>& values);

}  // namespace engine::store
