#include "engine/settings_store.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "engine/file_utils.h"
#include "engine/log/log.h"
#include "engine/store/background_check.h"
#include "engine/store/clean_end.h"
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

SettingsStore::OpenCheck& openCheck() {
    static SettingsStore::OpenCheck when = SettingsStore::OpenCheck::AtOpen;
    return when;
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
    std::size_t recoveries = 0;
    std::function<void()> recoveredBack;
    // Values taken from a set-aside file that are not yet in the fresh one
    // (creating or filling it failed); written by the next open that works.
    std::optional<std::vector<store::SalvagedValue>> pending;
    // Damage found in a file that passed the open's check (a read, or the
    // owed check): the next open recovers it; what was found.
    bool damageFound = false;
    std::string damageProblem;
    bool retrying = false;
    // The open skipped the whole-file check, which runs in the background.
    bool checkOwed = false;
    store::BackgroundCheck check;
    // A clean-end mark may be beside the file: the next write removes it.
    bool cleanMarked = false;
    // The file the connection opened, to tell when the path no longer
    // names it.
    dev_t openDevice = 0;
    ino_t openInode = 0;

    void noteOpenFile(const std::string& path) {
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0) {
            openDevice = info.st_dev;
            openInode = info.st_ino;
        }
    }

    // What is at the path: 1 the open file, 0 nothing, -1 another file.
    int pathHolds(const std::string& path) const {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            return errno == ENOENT ? 0 : 1;
        }
        return info.st_dev == openDevice && info.st_ino == openInode ? 1 : -1;
    }

    // The path no longer names the open file: a fresh copy of everything
    // the connection reads goes in its place (a replacing file is set
    // aside), so no write is committed into a file nobody will open again.
    void recreateGoneFile(const std::string& path, bool replaced) {
        check.stop();
        checkOwed = false;
        StoreRecovery report;
        report.happened = true;
        report.fileGone = true;
        report.problem =
            replaced ? "the file was replaced while open" : "the file was deleted while open";
        for (const auto& [key, rule] : recordRules()) {
            Entry entry;
            if (db.readEntry(key, entry) == ReadStatus::Found && entry.kind == Kind::Bytes &&
                entry.number >= 0) {
                const auto count = static_cast<std::size_t>(entry.number) / rule.size;
                report.records[key] = {count, count};
            }
        }
        bool noRoom = false;
        if (!store::copyOpenToFresh(db, path, report, noRoom)) {
            // Held in memory until a fresh file can be written (the next use).
            StoreRecovery counted = report;
            pending = store::salvageOpen(db, recordRules(), counted);
            report.records = counted.records;
            db.close();
            lastRecovery = std::move(report);
            lastRecovery.noRoom = noRoom;
            log::warning("store: %s %s; it is written again at the next use", path.c_str(),
                         lastRecovery.problem.c_str());
            return;
        }
        db.close();
        lastRecovery = std::move(report);
        std::string problem;
        if (!store::swapInFresh(path, lastRecovery) ||
            db.open(path, problem) != OpenResult::Opened) {
            return;
        }
        StoreRecovery inside;
        store::takeStoredReport(db, inside);
        noteOpenFile(path);
        cleanMarked = true;
        ++recoveries;
        log::warning("store: %s (%s); it has been written again", path.c_str(),
                     lastRecovery.problem.c_str());
        if (recoveredBack) {
            recoveredBack();
        }
    }

    // Damage found after the open: recovers the file now. True when the
    // store is open again.
    bool recoverNow(const std::string& path, const std::string& problem) {
        check.stop();
        db.close();
        damageFound = true;
        damageProblem = problem;
        return ensureOpen(path);
    }

    // After a read that failed on damage: recovers the file now. True when
    // the read is worth trying again.
    bool recoverAfterRead(const std::string& path) {
        if (retrying || (db.lastError() & 0xff) != kCorruptCode) {
            return false;
        }
        return recoverNow(path, "a stored piece does not match its checksum");
    }

    // See `pollOwedCheck`; with `wait`, waits for a check under way.
    bool pollCheck(const std::string& path, bool wait) {
        if (!checkOwed) {
            return true;
        }
        std::string problem;
        switch (check.poll(problem, wait)) {
            case store::BackgroundCheck::Verdict::Idle:
            case store::BackgroundCheck::Verdict::Interrupted:
                check.start(path);
                return false;
            case store::BackgroundCheck::Verdict::Running:
                return false;
            case store::BackgroundCheck::Verdict::Sound:
                checkOwed = false;
                return true;
            case store::BackgroundCheck::Verdict::Failed:
                // The store's own connection goes on; a later start checks.
                checkOwed = false;
                log::warning("store: %s could not be checked", path.c_str());
                return true;
            case store::BackgroundCheck::Verdict::Damaged:
                checkOwed = false;
                recoverNow(path, problem);
                return true;
        }
        return true;
    }

    // Runs the write `write`; when it failed on damage (a chunk the value
    // needs is not found, say), recovers the file and runs it once more.
    template <typename Write>
    bool writeRecovering(const std::string& path, const Write& write) {
        if (write()) {
            return true;
        }
        if (retrying || (db.lastError() & 0xff) != kCorruptCode ||
            !recoverNow(path, "a write met damage")) {
            return false;
        }
        retrying = true;
        const bool again = write();
        retrying = false;
        return again;
    }

    // Opens the file for a write: a clean-end mark no longer holds.
    bool openToWrite(const std::string& path) {
        if (!ensureOpen(path)) {
            return false;
        }
        const int holds = pathHolds(path);
        if (holds != 1) {
            recreateGoneFile(path, holds < 0);
            if (!db.isOpen() && !ensureOpen(path)) {
                return false;
            }
        }
        if (cleanMarked) {
            // A mark left behind only makes the next start check sooner
            // (a WAL with frames counts as unclean anyway).
            store::clearCleanEnd(path);
            cleanMarked = false;
        }
        return true;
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
        const bool checkNow =
            damageFound || openCheck() == OpenCheck::AtOpen || !store::endedCleanly(path);
        OpenResult result = pending ? OpenResult::Damaged : db.open(path, problem, checkNow);
        if (result == OpenResult::Opened && damageFound) {
            // Damage the open's check does not see.
            db.close();
            problem = damageProblem;
            result = OpenResult::Damaged;
        }
        damageFound = false;
        bool recovered = false;
        if (result == OpenResult::Damaged) {
            checkOwed = false;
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
            recovered = true;
            result = db.open(path, problem);
        } else if (result == OpenResult::Opened && !checkNow) {
            checkOwed = true;
        }
        if (result != OpenResult::Opened) {
            return false;
        }
        noteOpenFile(path);
        cleanMarked = true;
        // A recovery interrupted after its fresh file was complete left its
        // report inside; the one just made is told from memory.
        StoreRecovery stored;
        if (store::takeStoredReport(db, stored)) {
            if (!lastRecovery.happened || !recovered) {
                lastRecovery = std::move(stored);
            }
            recovered = true;
        }
        if (recovered) {
            ++recoveries;
            log::warning("store: %s was damaged (%s) and has been rebuilt", path.c_str(),
                         lastRecovery.problem.c_str());
            if (recoveredBack) {
                recoveredBack();
            }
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

SettingsStore::~SettingsStore() {
    impl_->check.stop();
    // Everything into the main file (written again first when it was
    // deleted or replaced), then the mark: the next start may leave the
    // whole-file check until after its first frame.
    if (impl_->db.isOpen() && impl_->openToWrite(path_) && impl_->db.checkpoint()) {
        impl_->db.close();
        if (!store::markCleanEnd(path_)) {
            log::warning("store: the clean end of %s could not be marked", path_.c_str());
        }
    }
}

void SettingsStore::setOpenCheck(OpenCheck when) {
    openCheck() = when;
}

std::size_t SettingsStore::recoveryCount() const {
    return impl_->recoveries;
}

void SettingsStore::setRecoveredBack(std::function<void()> back) {
    impl_->recoveredBack = std::move(back);
}

bool SettingsStore::isCheckOwed() const {
    return impl_->checkOwed;
}

bool SettingsStore::pollOwedCheck() {
    return impl_->pollCheck(path_, false);
}

void SettingsStore::finishOwedCheck() {
    while (!impl_->pollCheck(path_, true)) {
    }
}

bool SettingsStore::isOpen() const {
    return impl_->db.isOpen();
}

const StoreRecovery& SettingsStore::getLastRecovery() const {
    return impl_->lastRecovery;
}

bool SettingsStore::checkpoint() {
    impl_->db.clearLastError();
    // The owed check's snapshot would keep the WAL from emptying; it runs
    // again afterwards.
    impl_->check.stop();
    // The last chance on a phone: a file deleted under the app since its
    // last write is written again now, not checkpointed into nothing.
    if (!noteWrite(impl_->openToWrite(path_) && impl_->db.checkpoint())) {
        return false;
    }
    impl_->cleanMarked = store::markCleanEnd(path_);
    return true;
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
    // The caller's room is used again: a long value is read a range at a
    // time into one buffer. Whatever it held goes, found or not.
    out.clear();
    Entry entry;
    const ReadStatus lookup = impl_->entryOfKind(path_, key, Kind::Bytes, entry);
    if (lookup != ReadStatus::Found) {
        return lookup;
    }
    const auto size = static_cast<std::uint64_t>(std::max<std::int64_t>(entry.number, 0));
    if (entry.number < 0 || offset > size || length > size - offset) {
        return ReadStatus::Failed;
    }
    std::vector<unsigned char> bytes = std::move(out);
    out.clear();
    bytes.reserve(length);
    std::vector<unsigned char> chunk;
    const auto chunkSize = static_cast<std::uint64_t>(store::kChunkSize);
    std::uint64_t at = offset;
    const std::uint64_t end = static_cast<std::uint64_t>(offset) + length;
    while (at < end) {
        const std::uint64_t index = at / chunkSize;
        const std::uint64_t used = std::min(chunkSize, size - index * chunkSize);
        if (!impl_->db.readChunk(key, static_cast<std::int64_t>(index),
                                 static_cast<std::int64_t>(used), chunk)) {
            // The caller reads again from the rebuilt file when it wants.
            impl_->recoverAfterRead(path_);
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
    return noteWrite(impl_->writeRecovering(path_, [&]() -> bool {
        if (!impl_->openToWrite(path_)) {
            return false;
        }
        Transaction transaction(impl_->db);
        return transaction.begun() && impl_->db.deleteChunks(key) &&
               impl_->db.upsertText(key, value) && transaction.commit();
    }));
}

int SettingsStore::getIntegerForKey(const std::string& key, int fallback) {
    int value = fallback;
    readInteger(key, value);
    return value;
}

bool SettingsStore::setIntegerForKey(const std::string& key, int value) {
    impl_->db.clearLastError();
    return noteWrite(impl_->writeRecovering(path_, [&]() -> bool {
        if (!impl_->openToWrite(path_)) {
            return false;
        }
        Transaction transaction(impl_->db);
        return transaction.begun() && impl_->db.deleteChunks(key) &&
               impl_->db.upsertNumber(key, Kind::Integer, value) && transaction.commit();
    }));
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
    return noteWrite(impl_->writeRecovering(path_, [&]() -> bool {
        if ((bytes == nullptr && length > 0) || !lengthFits(length) || !impl_->openToWrite(path_)) {
            return false;
        }
        const auto size = static_cast<std::int64_t>(length);
        Transaction transaction(impl_->db);
        return transaction.begun() && impl_->db.deleteChunks(key) &&
               impl_->db.writeBytes(key, 0, bytes, size) &&
               impl_->db.upsertNumber(key, Kind::Bytes, size) && transaction.commit();
    }));
}

bool SettingsStore::appendDataForKey(const std::string& key, const unsigned char* bytes,
                                     std::size_t length) {
    impl_->db.clearLastError();
    return noteWrite(impl_->writeRecovering(path_, [&]() -> bool {
        if ((bytes == nullptr && length > 0) || !lengthFits(length) || !impl_->openToWrite(path_)) {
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
            if (!db.hasChunk(key, size / store::kChunkSize - 1, found)) {
                return false;
            }
            if (!found) {
                db.noteDamage();
                return false;
            }
        }
        return db.writeBytes(key, size, bytes, added) &&
               db.upsertNumber(key, Kind::Bytes, size + added) && transaction.commit();
    }));
}

bool SettingsStore::hasKey(const std::string& key) {
    Entry entry;
    return impl_->ensureOpen(path_) && impl_->db.readEntry(key, entry) == ReadStatus::Found;
}

bool SettingsStore::deleteValueForKey(const std::string& key) {
    impl_->db.clearLastError();
    return noteWrite(impl_->writeRecovering(path_, [&]() -> bool {
        if (!impl_->openToWrite(path_)) {
            return false;
        }
        Transaction transaction(impl_->db);
        return transaction.begun() && impl_->db.deleteChunks(key) && impl_->db.deleteEntry(key) &&
               transaction.commit();
    }));
}

}  // namespace engine
