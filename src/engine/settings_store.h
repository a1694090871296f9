#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/store/read_status.h"

namespace engine {

// What the store did the last time it found its file damaged and rebuilt it.
struct StoreRecovery {
    // False while the store has not had to rebuild its file.
    bool happened = false;
    // What the open or SQLite's quick check reported.
    std::string problem;
    // The files moved aside, the database first (its "-wal" / "-shm" follow
    // when there were any). Empty when even the database could not be moved.
    std::vector<std::string> setAside;
    // Keys whose values were copied into the fresh file.
    std::vector<std::string> salvagedKeys;
    // Keys of the damaged file whose values could not be read back.
    std::vector<std::string> lostKeys;
    // For keys of fixed-size records: whole records kept, of those stored.
    struct Records {
        std::size_t kept = 0;
        std::size_t stored = 0;
    };
    std::map<std::string, Records> records;
    // The fresh file could not be written for want of room: the damaged
    // file is still in place, and the store tries again on its next use.
    bool noRoom = false;
    // The file was deleted or replaced while the store had it open: it was
    // written again from the store's own connection (a replacing file is
    // set aside), so nothing the store held was lost.
    bool fileGone = false;
};

// Key-value settings with string, integer and byte values, kept in an SQLite
// database in the writable directory. Every write is committed before the
// call returns true, so a crash never loses or tears a value. Byte values are
// kept in fixed-size chunks so that `appendDataForKey` costs the same
// whatever the value's length. Each key holds one value of one kind: a set of
// any kind replaces it, and a typed read of another kind gives the fallback.
//
// The file is checked when it is opened (or, see `setOpenCheck`, soon after).
// A file that is not a sound database is moved aside under a time-stamped
// name, every value that still reads whole is copied into a fresh file, and
// `getLastRecovery()` tells what was done. Damage that a read meets later
// (a piece that does not match its checksum) is recovered the same way at
// once. An open that fails for any other reason is tried again on the next
// call.
//
// Before each write the store makes sure the file at its path is still the
// one it opened; one deleted or replaced under it is written again from
// what the store's connection still reads, and told as a rebuild.
//
// Closing the store (its destructor) checkpoints the file and marks the end
// as clean, and so does `checkpoint()`; the next write removes the mark.
class SettingsStore {
  public:
    using ReadStatus = engine::ReadStatus;
    // Why the last write that failed did: no room left for the file, or the
    // file could not be opened or written for another reason.
    enum class WriteFailure { None, NoRoom, Unavailable };
    // When SQLite's check of the whole file runs.
    enum class OpenCheck {
        // At every open.
        AtOpen,
        // At open only when the last run did not end cleanly; otherwise the
        // check is owed, and `pollOwedCheck()` runs it on a connection of
        // its own while the app goes on.
        DeferredWhenClean,
    };

    // The store of the app: "settings.db" in the writable directory, opened
    // on first use. That first use also clears what interrupted file
    // replaces left in the writable directory.
    static SettingsStore* getInstance();
    // Closes the app's store so that the next `getInstance()` opens it anew
    // (tests use this after changing the writable directory).
    static void resetInstance();

    // Byte values under `key` are sequences of `recordSize`-byte records:
    // when the file is rebuilt, such a value keeps every record that still
    // reads back whole and that `keepRecord` (when given) accepts, in order.
    // For every store of the process; to be set before the first open.
    static void setRecordSizeForKey(const std::string& key, std::size_t recordSize,
                                    std::function<bool(const unsigned char*)> keepRecord = {});

    // For every store of the process opened afterwards; AtOpen unless set.
    static void setOpenCheck(OpenCheck when);

    // A store on an explicit database file; false from `isOpen()` while it
    // cannot be opened.
    explicit SettingsStore(const std::string& databasePath);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    bool isOpen() const;
    const std::string& getPath() const { return path_; }

    // Reads that tell a missing value from a failing file. On anything but
    // Found, `value` is left as it was.
    ReadStatus readString(const std::string& key, std::string& value);
    ReadStatus readInteger(const std::string& key, int& value);
    // The whole value or Failed, never a part of it.
    ReadStatus readData(const std::string& key, std::vector<unsigned char>& value);
    ReadStatus readDataSize(const std::string& key, std::size_t& size);
    // The byte value in the pieces it is stored in, in order, so that a long
    // value is never held whole: `take` gets each piece. On Failed the
    // pieces taken were not the whole value.
    ReadStatus readDataInPieces(const std::string& key,
                                const std::function<void(const unsigned char*, std::size_t)>& take);
    // `length` bytes of the byte value from `offset` on, read from the
    // pieces that hold them alone, so that a part of a long value costs
    // what the part costs. Failed also when the range runs past the end.
    // `out` is emptied first, and the room it has is used again.
    ReadStatus readDataRange(const std::string& key, std::size_t offset, std::size_t length,
                             std::vector<unsigned char>& out);

    // Copies everything into the main database file and empties its WAL, so
    // that the file alone is a complete copy (done when the app goes to the
    // background).
    [[nodiscard]] bool checkpoint();

    // What the last rebuild of this store's file did; `happened` is false
    // when its file has been sound.
    const StoreRecovery& getLastRecovery() const;
    // How many rebuilds this store has made (or found reported in its file).
    std::size_t recoveryCount() const;
    // Called after each rebuild once the store is open again, from within
    // the call that found the damage: the callee should only note it (and
    // act later), not use the store.
    void setRecoveredBack(std::function<void()> back);

    // The open skipped the whole-file check; it stays owed until
    // `pollOwedCheck()` says it is over.
    bool isCheckOwed() const;
    // Starts the owed check in the background, or takes its verdict once
    // it is over and then, in this call, rebuilds the file when it found
    // damage, as an open would. True when no check is owed any more.
    bool pollOwedCheck();
    // As `pollOwedCheck`, waiting for the check to end.
    void finishOwedCheck();

    std::string getStringForKey(const std::string& key, const std::string& fallback = "");
    [[nodiscard]] bool setStringForKey(const std::string& key, const std::string& value);

    int getIntegerForKey(const std::string& key, int fallback = 0);
    [[nodiscard]] bool setIntegerForKey(const std::string& key, int value);

    // The whole byte value; empty when absent or unreadable (see
    // `readData`), so never shorter than `getDataSizeForKey` says otherwise.
    std::vector<unsigned char> getDataForKey(const std::string& key);
    std::size_t getDataSizeForKey(const std::string& key);
    [[nodiscard]] bool setDataForKey(const std::string& key, const unsigned char* bytes,
                                     std::size_t length);
    // Extends the byte value by `bytes` (creating it when absent); false,
    // changing nothing, when the key holds a string or an integer.
    [[nodiscard]] bool appendDataForKey(const std::string& key, const unsigned char* bytes,
                                        std::size_t length);

    // What made the last failed write fail; None after a write that
    // committed.
    WriteFailure lastWriteFailure() const { return lastWriteFailure_; }

    // False also when the file cannot be read; the read calls above tell.
    bool hasKey(const std::string& key);
    // True when the key holds nothing afterwards, absent before included.
    [[nodiscard]] bool deleteValueForKey(const std::string& key);

  private:
    // Records why a write failed (or that it committed) and passes `ok` on.
    bool noteWrite(bool ok);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
    WriteFailure lastWriteFailure_ = WriteFailure::None;
};

}  // namespace engine
