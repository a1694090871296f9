#include "engine/settings_store.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "engine/file_utils.h"
#include "engine/store/database.h"
#include "engine/store/recovery.h"

namespace engine {

using store::Entry;
using store::Kind;
using store::OpenResult;
using store::Transaction;

namespace {

std::map<std::string, store::RecordRule>& recordRules() {
    static std::map<std::string, store::RecordRule> rules;
    return rules;
}

std::unique_ptr<SettingsStore>& appStore() {
    static std::unique_ptr<SettingsStore> store;
    return store;
}

bool lengthFits(std::size_t length) {
    return length <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() / 2);
}

}  // namespace

// SQLite's code for a damaged file (SQLITE_CORRUPT).
constexpr int kCorruptCode = 11;

struct SettingsStore::Impl {
    store::Database db;
    StoreRecovery lastRecovery;
    // Values taken from a set-aside file that are not yet in the fresh one
    // (creating or filling it failed); written by the next open that works.
    std::optional<std::vector<store::SalvagedValue>> pending;
    // A read met damage in a file that passed the open's check: the next
    // open recovers it.
    bool damageFound = false;
    bool retrying = false;

    // After a read that failed on damage: recovers the file now. True when
    // the read is worth trying again.
    bool recoverAfterRead(const std::string& path) {
        if (retrying || (db.lastError() & 0xff) != kCorruptCode) {
            return false;
        }
        db.close();
        damageFound = true;
        return ensureOpen(path);
    }

    // Opens the file when it is not open yet, rebuilding it when damaged.
    bool ensureOpen(const std::string& path) {
        if (db.isOpen()) {
            return true;
        }
        if (path.empty()) {
            return false;
        }
        store::finishInterruptedRecovery(path);
        std::string problem;
        OpenResult result = pending ? OpenResult::Damaged : db.open(path, problem);
        if (result == OpenResult::Opened && damageFound) {
            // A read found damage the quick check does not see.
            db.close();
            problem = "a stored piece does not match its checksum";
            result = OpenResult::Damaged;
        }
        damageFound = false;
        if (result == OpenResult::Damaged) {
            if (!pending) {
                StoreRecovery report;
                report.happened = true;
                report.problem = problem;
                // Read where it lies: the damaged file moves only once the
                // fresh one is complete.
                pending = store::salvage(path, recordRules(), report);
                lastRecovery = std::move(report);
            }
            bool noRoom = false;
            if (!store::buildFresh(path, *pending, lastRecovery, noRoom)) {
                // The damaged file stays where it is; the next call tries again.
                lastRecovery.noRoom = noRoom;
                return false;
            }
            lastRecovery.noRoom = false;
            lastRecovery.setAside.clear();
            if (!store::swapInFresh(path, lastRecovery)) {
                return false;
            }
            pending.reset();
            result = db.open(path, problem);
        }
        if (result != OpenResult::Opened) {
            return false;
        }
        // A recovery interrupted after its fresh file was complete left its
        // report inside; the one just made is told from memory.
        StoreRecovery stored;
        if (store::takeStoredReport(db, stored) && !lastRecovery.happened) {
            lastRecovery = std::move(stored);
        }
        return true;
    }

    ReadStatus entryOfKind(const std::string& path, const std::string& key, Kind kind,
                           Entry& entry) {
        if (!ensureOpen(path)) {
            return ReadStatus::Failed;
        }
        const ReadStatus lookup = db.readEntry(key, entry);
        if (lookup == ReadStatus::Found && entry.kind != kind) {
            return ReadStatus::Absent;
        }
        return lookup;
    }
};

SettingsStore* SettingsStore::getInstance() {
    std::unique_ptr<SettingsStore>& store = appStore();
    FileUtils* files = FileUtils::getInstance();
    if (!store) {
        const std::string directory = files->getWritablePath();
        files->createDirectory(directory);
        files->removeLeftoverTempFiles(directory);
        store = std::make_unique<SettingsStore>(directory + "settings.db");
    } else if (!store->isOpen()) {
        // The next call tries the open again; the folder may be creatable now.
        files->createDirectory(files->getWritablePath());
    }
    return store.get();
}

void SettingsStore::resetInstance() {
    appStore().reset();
}

void SettingsStore::setRecordSizeForKey(const std::string& key, std::size_t recordSize,
                                        std::function<bool(const unsigned char*)> keepRecord) {
    if (recordSize == 0) {
        recordRules().erase(key);
    } else {
        recordRules()[key] = store::RecordRule{recordSize, std::move(keepRecord)};
    }
}

SettingsStore::SettingsStore(const std::string& databasePath)
    : impl_(std::make_unique<Impl>()), path_(databasePath) {
    impl_->ensureOpen(path_);
}

SettingsStore::~SettingsStore() = default;

bool SettingsStore::isOpen() const {
    return impl_->db.isOpen();
}

const StoreRecovery& SettingsStore::getLastRecovery() const {
    return impl_->lastRecovery;
}

bool SettingsStore::checkpoint() {
    impl_->db.clearLastError();
    return noteWrite(impl_->ensureOpen(path_) && impl_->db.checkpoint());
}

bool SettingsStore::noteWrite(bool ok) {
    if (ok) {
        lastWriteFailure_ = WriteFailure::None;
    } else {
        lastWriteFailure_ =
            impl_->db.lastErrorWasNoRoom() ? WriteFailure::NoRoom : WriteFailure::Unavailable;
    }
    return ok;
}

SettingsStore::ReadStatus SettingsStore::readString(const std::string& key, std::string& value) {
    Entry entry;
    const ReadStatus lookup = impl_->entryOfKind(path_, key, Kind::String, entry);
    if (lookup == ReadStatus::Found) {
        value = std::move(entry.text);
    }
    return lookup;
}

SettingsStore::ReadStatus SettingsStore::readInteger(const std::string& key, int& value) {
    Entry entry;
    const ReadStatus lookup = impl_->entryOfKind(path_, key, Kind::Integer, entry);
    if (lookup != ReadStatus::Found) {
        return lookup;
    }
    if (entry.number < std::numeric_limits<int>::min() ||
        entry.number > std::numeric_limits<int>::max()) {
        return ReadStatus::Absent;
    }
    value = static_cast<int>(entry.number);
    return ReadStatus::Found;
}

SettingsStore::ReadStatus SettingsStore::readData(const std::string& key,
                                                  std::vector<unsigned char>& value) {
    Entry entry;
    const ReadStatus lookup = impl_->entryOfKind(path_, key, Kind::Bytes, entry);
    if (lookup != ReadStatus::Found) {
        return lookup;
    }
    std::vector<unsigned char> bytes;
    if (impl_->db.readBytes(key, entry.number, bytes) != ReadStatus::Found) {
        if (impl_->recoverAfterRead(path_)) {
            impl_->retrying = true;
            const ReadStatus again = readData(key, value);
            impl_->retrying = false;
            return again;
        }
        return ReadStatus::Failed;
    }
    value = std::move(bytes);
    return ReadStatus::Found;
}

SettingsStore::ReadStatus SettingsStore::readDataInPieces(
    const std::string& key, const std::function<void(const unsigned char*, std::size_t)>& take) {
    Entry entry;
    const ReadStatus lookup = impl_->entryOfKind(path_, key, Kind::Bytes, entry);
    if (lookup != ReadStatus::Found) {
        return lookup;
    }
    if (impl_->db.readBytesInPieces(key, entry.number, take) == ReadStatus::Found) {
        return ReadStatus::Found;
    }
    // The pieces taken so far stand; a caller that wants the salvaged whole
    // reads again.
    impl_->recoverAfterRead(path_);
    return ReadStatus::Failed;
}

SettingsStore::ReadStatus SettingsStore::readDataRange(const std::string& key, std::size_t offset,
                                                       std::size_t length,
                                                       std::vector<unsigned char>& out) {
    Entry entry;
    const ReadStatus lookup = impl_->entryOfKind(path_, key, Kind::Bytes, entry);
    if (lookup != ReadStatus::Found) {
        return lookup;
    }
    const auto size = static_cast<std::uint64_t>(std::max<std::int64_t>(entry.number, 0));
    if (entry.number < 0 || offset > size || length > size - offset) {
        return ReadStatus::Failed;
    }
    std::vector<unsigned char> bytes;
    bytes.reserve(length);
    std::vector<unsigned char> chunk;
    const auto chunkSize = static_cast<std::uint64_t>(store::kChunkSize);
    std::uint64_t at = offset;
    const std::uint64_t end = static_cast<std::uint64_t>(offset) + length;
    while (at < end) {
        const std::uint64_t index = at / chunkSize;
        if (!impl_->db.readChunk(key, static_cast<std::int64_t>(index), chunk)) {
            return ReadStatus::Failed;
        }
        const std::uint64_t within = at % chunkSize;
        const std::uint64_t count = std::min(chunkSize - within, end - at);
        bytes.insert(bytes.end(), chunk.begin() + static_cast<std::ptrdiff_t>(within),
                     chunk.begin() + static_cast<std::ptrdiff_t>(within + count));
        at += count;
    }
    out = std::move(bytes);
    return ReadStatus::Found;
}

SettingsStore::ReadStatus SettingsStore::readDataSize(const std::string& key, std::size_t& size) {
    Entry entry;
    const ReadStatus lookup = impl_->entryOfKind(path_, key, Kind::Bytes, entry);
    if (lookup != ReadStatus::Found) {
        return lookup;
    }
    if (entry.number < 0) {
        return ReadStatus::Failed;
    }
    size = static_cast<std::size_t>(entry.number);
    return ReadStatus::Found;
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& fallback) {
    std::string value = fallback;
    readString(key, value);
    return value;
}

bool SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
    impl_->db.clearLastError();
    return noteWrite([&]() -> bool {
        if (!impl_->ensureOpen(path_)) {
            return false;
        }
        Transaction transaction(impl_->db);
        return transaction.begun() && impl_->db.deleteChunks(key) &&
               impl_->db.upsertText(key, value) && transaction.commit();
    }());
}

int SettingsStore::getIntegerForKey(const std::string& key, int fallback) {
    int value = fallback;
    readInteger(key, value);
    return value;
}

bool SettingsStore::setIntegerForKey(const std::string& key, int value) {
    impl_->db.clearLastError();
    return noteWrite([&]() -> bool {
        if (!impl_->ensureOpen(path_)) {
            return false;
        }
        Transaction transaction(impl_->db);
        return transaction.begun() && impl_->db.deleteChunks(key) &&
               impl_->db.upsertNumber(key, Kind::Integer, value) && transaction.commit();
    }());
}

std::vector<unsigned char> SettingsStore::getDataForKey(const std::string& key) {
    std::vector<unsigned char> value;
    readData(key, value);
    return value;
}

std::size_t SettingsStore::getDataSizeForKey(const std::string& key) {
    std::size_t size = 0;
    readDataSize(key, size);
    return size;
}

bool SettingsStore::setDataForKey(const std::string& key, const unsigned char* bytes,
                                  std::size_t length) {
    impl_->db.clearLastError();
    return noteWrite([&]() -> bool {
        if ((bytes == nullptr && length > 0) || !lengthFits(length) || !impl_->ensureOpen(path_)) {
            return false;
        }
        const auto size = static_cast<std::int64_t>(length);
        Transaction transaction(impl_->db);
        return transaction.begun() && impl_->db.deleteChunks(key) &&
               impl_->db.writeBytes(key, 0, bytes, size) &&
               impl_->db.upsertNumber(key, Kind::Bytes, size) && transaction.commit();
    }());
}

bool SettingsStore::appendDataForKey(const std::string& key, const unsigned char* bytes,
                                     std::size_t length) {
    impl_->db.clearLastError();
    return noteWrite([&]() -> bool {
        if ((bytes == nullptr && length > 0) || !lengthFits(length) || !impl_->ensureOpen(path_)) {
            return false;
        }
        store::Database& db = impl_->db;
        Transaction transaction(db);
        if (!transaction.begun()) {
            return false;
        }
        Entry entry;
        const ReadStatus lookup = db.readEntry(key, entry);
        // Appending to a string or an integer would have to throw it away.
        if (lookup == ReadStatus::Failed ||
            (lookup == ReadStatus::Found && (entry.kind != Kind::Bytes || entry.number < 0))) {
            return false;
        }
        const std::int64_t size = lookup == ReadStatus::Found ? entry.number : 0;
        const auto added = static_cast<std::int64_t>(length);
        if (size > std::numeric_limits<std::int64_t>::max() - added) {
            return false;
        }
        // A value ending on a chunk seam gets a new chunk; its last one must be
        // there, or the appended bytes could never be read back.
        if (size > 0 && size % store::kChunkSize == 0) {
            bool found = false;
            if (!db.hasChunk(key, size / store::kChunkSize - 1, found) || !found) {
                return false;
            }
        }
        return db.writeBytes(key, size, bytes, added) &&
               db.upsertNumber(key, Kind::Bytes, size + added) && transaction.commit();
    }());
}

bool SettingsStore::hasKey(const std::string& key) {
    Entry entry;
    return impl_->ensureOpen(path_) && impl_->db.readEntry(key, entry) == ReadStatus::Found;
}

bool SettingsStore::deleteValueForKey(const std::string& key) {
    impl_->db.clearLastError();
    return noteWrite([&]() -> bool {
        if (!impl_->ensureOpen(path_)) {
            return false;
        }
        Transaction transaction(impl_->db);
        return transaction.begun() && impl_->db.deleteChunks(key) && impl_->db.deleteEntry(key) &&
               transaction.commit();
    }());
}

}  // namespace engine
