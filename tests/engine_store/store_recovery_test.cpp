#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/file_utils.h"
#include "engine/local_time.h"
#include "engine/settings_store.h"
#include "engine_store/support/temp_dir.h"

namespace {

using engine::SettingsStore;
using engine::StoreRecovery;
using engine_store::TempDir;
using Bytes = std::vector<unsigned char>;
using ReadStatus = SettingsStore::ReadStatus;

constexpr std::size_t kRecord = 120;
constexpr std::size_t kRecordsStored = 1500;  // 180 000 bytes: three chunks
const std::string kLogKey = "Reader_tag_data";
const std::string kAside = "settings.db.damaged-20261224T101500";

Bytes logRecords(std::size_t count) {
    Bytes bytes(count * kRecord);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<unsigned char>(i * 7 + i / kRecord);
    }
    return bytes;
}

std::uintmax_t fileSize(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

bool overwrite(const std::string& path, std::uintmax_t offset, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
                    static_cast<ssize_t>(bytes.size());
    return ::close(fd) == 0 && ok;
}

std::string garbage(std::size_t length) {
    std::string text(length, '\0');
    std::uint32_t state = 12345;
    for (char& c : text) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    return text;
}

class StoreRecoveryTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        SettingsStore::setRecordSizeForKey(kLogKey, kRecord);
        engine::setLocalTimeSource([] { return engine::LocalTime{2026, 12, 24, 10, 15, 0}; });
    }
    void TearDown() override {
        SettingsStore::setRecordSizeForKey(kLogKey, 0);
        engine::setLocalTimeSource({});
    }

    std::string path() const { return dir_ / "settings.db"; }

    // A closed store holding a language, a scanner and a log of 1500 tags,
    // all in the main file.
    void fillStore() {
        SettingsStore store(path());
        ASSERT_TRUE(store.isOpen());
        ASSERT_TRUE(store.setIntegerForKey("Language_type", 3));
        ASSERT_TRUE(store.setStringForKey("RFID_HAVE_CONNECTED_UUID_KEY", "AA:BB:CC:DD:EE:FF"));
        ASSERT_TRUE(store.setDataForKey(kLogKey, log_.data(), log_.size()));
    }

    // Writes of every kind work and read back.
    void expectWritable(SettingsStore& store) {
        const Bytes record = logRecords(1);
        EXPECT_TRUE(store.setStringForKey("written", "after"));
        std::size_t before = 0;
        EXPECT_NE(store.readDataSize(kLogKey, before), ReadStatus::Failed);
        EXPECT_TRUE(store.appendDataForKey(kLogKey, record.data(), record.size()));
        Bytes log;
        EXPECT_EQ(store.readData(kLogKey, log), ReadStatus::Found);
        EXPECT_EQ(log.size(), before + kRecord);
        EXPECT_EQ(store.getStringForKey("written"), "after");
    }

    // Every file of the folder under a set-aside name.
    std::vector<std::string> setAsideFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
            if (entry.path().filename().string().rfind("settings.db.damaged-", 0) == 0) {
                names.push_back(entry.path().string());
            }
        }
        return sorted(names);
    }
    static std::vector<std::string> sorted(std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir_;
    const Bytes log_ = logRecords(kRecordsStored);
};

// Each damage a phone's storage can show, applied to a closed store file.
TEST_F(StoreRecoveryTest, DamagedFilesAreSetAsideAndWhatReadsWholeIsKept) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> damage;
        bool setAside;
        bool smallKeysKept;
        // Records of the log kept: exactly, or at most when negative (a
        // prefix of unknown length).
        long records;
    };
    const Case cases[] = {
        {"truncated to half",
         [](const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), fileSize(p) / 2), 0); }, true,
         true, -1},
        {"header overwritten",
         [](const std::string& p) { ASSERT_TRUE(overwrite(p, 0, garbage(100))); }, true, false, 0},
        {"plain text file",
         [](const std::string& p) {
             ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(
                 "Language_type=3\nnot a database at all\n", p));
         },
         true, false, 0},
        {"4 KiB of garbage mid-file",
         [](const std::string& p) {
             const std::uintmax_t middle = fileSize(p) / 2 / 4096 * 4096;
             ASSERT_TRUE(overwrite(p, middle, garbage(4096)));
         },
         true, true, -1},
        {"zero length", [](const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), 0), 0); }, false,
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir_.path());
        std::filesystem::create_directories(dir_.path());
        fillStore();
        const std::string before = engine::FileUtils::getInstance()->getStringFromFile(path());
        c.damage(path());
        const std::string damaged = engine::FileUtils::getInstance()->getStringFromFile(path());
        {
            SettingsStore store(path());
            ASSERT_TRUE(store.isOpen());
            const StoreRecovery& report = store.getLastRecovery();
            EXPECT_EQ(report.happened, c.setAside);
            if (c.setAside) {
                // Kept as it was, beside the fresh file.
                ASSERT_FALSE(report.setAside.empty());
                EXPECT_EQ(report.setAside.front(), dir_ / kAside);
                EXPECT_EQ(engine::FileUtils::getInstance()->getStringFromFile(dir_ / kAside),
                          damaged);
                EXPECT_FALSE(report.problem.empty());
                // Reading the set-aside file left nothing new beside it.
                EXPECT_EQ(setAsideFiles(), sorted(report.setAside));
            } else {
                EXPECT_TRUE(report.setAside.empty());
                EXPECT_FALSE(std::filesystem::exists(dir_ / kAside));
            }

            EXPECT_EQ(store.getIntegerForKey("Language_type", -1), c.smallKeysKept ? 3 : -1);
            EXPECT_EQ(store.getStringForKey("RFID_HAVE_CONNECTED_UUID_KEY"),
                      c.smallKeysKept ? "AA:BB:CC:DD:EE:FF" : "");

            // Whatever is kept of the log is whole records, each one of
            // those stored, in stored order.
            Bytes log;
            const ReadStatus status = store.readData(kLogKey, log);
            ASSERT_NE(status, ReadStatus::Failed);
            EXPECT_EQ(log.size() % kRecord, 0u);
            std::size_t next = 0;
            for (std::size_t at = 0; at + kRecord <= log.size(); at += kRecord) {
                while (next < kRecordsStored &&
                       !std::equal(log.begin() + static_cast<std::ptrdiff_t>(at),
                                   log.begin() + static_cast<std::ptrdiff_t>(at + kRecord),
                                   log_.begin() + static_cast<std::ptrdiff_t>(next * kRecord))) {
                    ++next;
                }
                ASSERT_LT(next, kRecordsStored) << "record at " << at << " was never stored";
                ++next;
            }
            const std::size_t kept = log.size() / kRecord;
            if (c.records >= 0) {
                EXPECT_EQ(kept, static_cast<std::size_t>(c.records));
            } else {
                EXPECT_LT(kept, kRecordsStored);
            }
            if (c.setAside && status == ReadStatus::Found) {
                ASSERT_EQ(report.records.count(kLogKey), 1u);
                EXPECT_EQ(report.records.at(kLogKey).kept, kept);
                EXPECT_EQ(report.records.at(kLogKey).stored, kRecordsStored);
            }
            const auto listed = [&report](const std::string& key) {
                return std::count(report.salvagedKeys.begin(), report.salvagedKeys.end(), key);
            };
            EXPECT_EQ(listed("Language_type"), c.setAside && c.smallKeysKept ? 1 : 0);
            EXPECT_EQ(listed(kLogKey), c.setAside && kept > 0 ? 1 : 0);

            expectWritable(store);
        }
        // The rebuilt file is sound: the next open sets nothing aside.
        SettingsStore again(path());
        ASSERT_TRUE(again.isOpen());
        EXPECT_FALSE(again.getLastRecovery().happened);
        EXPECT_EQ(again.getStringForKey("written"), "after");
        EXPECT_NE(engine::FileUtils::getInstance()->getStringFromFile(path()), before);
    }
}

// The exact outcome of the damage the field report named: garbage in the
// second chunk of the log leaves the first chunk's whole records.
TEST_F(StoreRecoveryTest, GarbageInTheLogKeepsTheRecordsBeforeIt) {
    fillStore();
    // The log's second chunk starts 64 KiB into the value; overwrite the
    // page of the file that holds its middle.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
        sqlite3_stmt* query = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM chunks", -1, &query, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(query, 0), 3);
        sqlite3_finalize(query);
        sqlite3_close(db);
    }
    const std::uintmax_t size = fileSize(path());
    ASSERT_TRUE(overwrite(path(), size / 2 / 4096 * 4096, garbage(4096)));

    SettingsStore store(path());
    ASSERT_TRUE(store.isOpen());
    const StoreRecovery& report = store.getLastRecovery();
    ASSERT_TRUE(report.happened);
    ASSERT_EQ(report.records.count(kLogKey), 1u);
    // More than the 546 records wholly inside the first chunk: the records
    // before the damaged page in the second chunk, and all of the third.
    const std::size_t kept = report.records.at(kLogKey).kept;
    EXPECT_GT(kept, 546u + 364u);
    EXPECT_LT(kept, kRecordsStored);
    EXPECT_EQ(report.records.at(kLogKey).stored, kRecordsStored);
    EXPECT_EQ(store.getDataSizeForKey(kLogKey), kept * kRecord);
    const Bytes log = store.getDataForKey(kLogKey);
    EXPECT_TRUE(std::equal(log.begin(), log.begin() + 546 * kRecord, log_.begin()));
    // The last chunk is whole.
    EXPECT_TRUE(std::equal(log.end() - 364 * kRecord, log.end(), log_.end() - 364 * kRecord));
    EXPECT_TRUE(report.lostKeys.empty());
}

// Tables the app keeps beside the store's own in the same file (imported
// animal lists) are in the rebuilt file with every row, whatever their name.
TEST_F(StoreRecoveryTest, TablesBesideTheStoresOwnMoveIntoTheRebuiltFile) {
    fillStore();
    const auto run = [this](const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
    };
    run("CREATE TABLE animal_lists(name TEXT PRIMARY KEY, headers TEXT, rows BLOB);"
        "INSERT INTO animal_lists VALUES('Herd', 'EID;Visual', x'00ff10');"
        "INSERT INTO animal_lists VALUES('Calves 2026', NULL, x'');"
        "CREATE TABLE \"odd \"\"name\"(n INTEGER);"
        "INSERT INTO \"odd \"\"name\" VALUES(7);");
    const std::uintmax_t size = fileSize(path());
    ASSERT_TRUE(overwrite(path(), size / 3 / 4096 * 4096, garbage(4096)));

    {
        SettingsStore store(path());
        ASSERT_TRUE(store.isOpen());
        ASSERT_TRUE(store.getLastRecovery().happened);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT group_concat(name || '|' || ifnull(headers, '-') || '|' "
                                 "|| hex(rows), ',') FROM (SELECT * FROM animal_lists ORDER BY "
                                 "name)",
                                 -1, &query, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
    const auto* lists = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
    EXPECT_STREQ(lists, "Calves 2026|-|,Herd|EID;Visual|00FF10");
    sqlite3_finalize(query);
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT n FROM \"odd \"\"name\"", -1, &query, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(query, 0), 7);
    sqlite3_finalize(query);
    sqlite3_close(db);
}

// The phone lost the WAL after the app was killed: the main file holds what
// the last checkpoint put there, and is sound.
TEST_F(StoreRecoveryTest, LostWalAfterUncleanExitKeepsTheLastCheckpoint) {
    const TempDir copy;
    ASSERT_TRUE(copy.ok());
    const Bytes more = logRecords(10);
    {
        SettingsStore store(path());
        ASSERT_TRUE(store.setDataForKey(kLogKey, log_.data(), log_.size()));
        ASSERT_TRUE(store.setIntegerForKey("Language_type", 3));
        ASSERT_TRUE(store.checkpoint());
        EXPECT_EQ(fileSize(path() + "-wal"), 0u);
        // After the checkpoint: only in the WAL.
        ASSERT_TRUE(store.appendDataForKey(kLogKey, more.data(), more.size()));
        ASSERT_TRUE(store.setIntegerForKey("Language_type", 5));
        // Still open, as after a kill: take the files without the WAL.
        std::filesystem::copy_file(path(), copy / "settings.db");
        std::filesystem::copy_file(path() + "-shm", copy / "settings.db-shm");
    }
    SettingsStore store(copy / "settings.db");
    ASSERT_TRUE(store.isOpen());
    EXPECT_FALSE(store.getLastRecovery().happened);
    EXPECT_EQ(store.getIntegerForKey("Language_type"), 3);
    EXPECT_EQ(store.getDataForKey(kLogKey), log_);
    expectWritable(store);
}

TEST_F(StoreRecoveryTest, SecondDamageInTheSameSecondGetsItsOwnName) {
    for (const char* aside :
         {"settings.db.damaged-20261224T101500", "settings.db.damaged-20261224T101500-2"}) {
        SCOPED_TRACE(aside);
        ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile("not a database", path()));
        SettingsStore store(path());
        ASSERT_TRUE(store.isOpen());
        ASSERT_FALSE(store.getLastRecovery().setAside.empty());
        EXPECT_EQ(store.getLastRecovery().setAside.front(), dir_ / aside);
    }
    EXPECT_EQ(engine::FileUtils::getInstance()->getStringFromFile(
                  dir_ / "settings.db.damaged-20261224T101500"),
              "not a database");
}

TEST_F(StoreRecoveryTest, WalGoesAsideWithItsDatabaseAndIsReadThere) {
    fillStore();
    {
        SettingsStore store(path());
        // Only in the WAL; keep it by copying the files while still open.
        ASSERT_TRUE(store.setIntegerForKey("Language_type", 5));
        std::filesystem::copy_file(path(), dir_ / "kept.db");
        std::filesystem::copy_file(path() + "-wal", dir_ / "kept.db-wal");
    }
    std::filesystem::rename(dir_ / "kept.db", path());
    std::filesystem::rename(dir_ / "kept.db-wal", path() + "-wal");
    const std::string wal = engine::FileUtils::getInstance()->getStringFromFile(path() + "-wal");
    ASSERT_FALSE(wal.empty());
    ASSERT_EQ(::truncate(path().c_str(), static_cast<off_t>(fileSize(path()) / 2)), 0);

    SettingsStore store(path());
    ASSERT_TRUE(store.isOpen());
    const StoreRecovery& report = store.getLastRecovery();
    ASSERT_TRUE(report.happened);
    ASSERT_GE(report.setAside.size(), 2u);
    EXPECT_EQ(report.setAside[1], dir_ / (kAside + "-wal"));
    EXPECT_EQ(engine::FileUtils::getInstance()->getStringFromFile(dir_ / (kAside + "-wal")), wal);
    EXPECT_EQ(setAsideFiles(), sorted(report.setAside));
    // The value written last came from the WAL; the fresh file has no WAL
    // of the old one.
    EXPECT_EQ(store.getIntegerForKey("Language_type", -1), 5);
    expectWritable(store);
}

// A value whose rows disagree with its length passes the file check but
// must not read back short.
// A value whose chunks do not add up to its length (a chunk cut short, in a
// file the quick check passes) is damage: the read rebuilds the file at
// once and hands over what the salvage kept, told as a rebuild, never a
// short value passed off as whole. A row of an unknown kind reads as failed.
TEST_F(StoreRecoveryTest, InconsistentValueIsRecoveredAtTheReadNeverHandedOverShort) {
    fillStore();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "UPDATE chunks SET bytes = x'00' WHERE idx = 1;"
                               "INSERT INTO settings VALUES('odd kind', 9, 1);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    SettingsStore store(path());
    ASSERT_TRUE(store.isOpen());
    EXPECT_FALSE(store.getLastRecovery().happened);
    std::string text;
    EXPECT_EQ(store.readString("odd kind", text), ReadStatus::Failed);
    EXPECT_EQ(store.readString("absent", text), ReadStatus::Absent);
    std::size_t size = 0;
    EXPECT_EQ(store.readDataSize(kLogKey, size), ReadStatus::Found);
    EXPECT_EQ(size, log_.size());

    std::size_t pieces = 0;
    EXPECT_EQ(store.readDataInPieces(
                  kLogKey, [&pieces](const unsigned char*, std::size_t n) { pieces += n; }),
              ReadStatus::Failed);
    EXPECT_LT(pieces, log_.size()) << "a damaged value is never handed over whole";
    const engine::StoreRecovery& report = store.getLastRecovery();
    ASSERT_TRUE(report.happened);
    ASSERT_EQ(report.records.count(kLogKey), 1u);
    const std::size_t kept = report.records.at(kLogKey).kept;
    EXPECT_LT(kept, kRecordsStored);
    EXPECT_GT(kept, 0u);

    // Read again: the rebuilt value, whole as it now stands.
    Bytes log;
    EXPECT_EQ(store.readData(kLogKey, log), ReadStatus::Found);
    EXPECT_EQ(log.size(), kept * kRecord);
    int number = 0;
    EXPECT_EQ(store.readInteger("Language_type", number), ReadStatus::Found);
    EXPECT_EQ(number, 3);
    EXPECT_EQ(store.getStringForKey("RFID_HAVE_CONNECTED_UUID_KEY"), "AA:BB:CC:DD:EE:FF");
}

// Writes the file refuses: none of them may report success, and what was
// stored before stays readable.
TEST_F(StoreRecoveryTest, FailedWritesReturnFalseAndChangeNothing) {
    struct Case {
        const char* name;
        // Makes writes fail; returns what undoes it.
        std::function<std::function<void()>(const std::string& path)> refuse;
    };
    const Case cases[] = {
        {"another connection holds the write lock",
         [](const std::string& p) -> std::function<void()> {
             sqlite3* other = nullptr;
             EXPECT_EQ(sqlite3_open(p.c_str(), &other), SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr),
                       SQLITE_OK);
             return [other] {
                 sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
                 sqlite3_close(other);
             };
         }},
        {"no room for the file to grow",
         [](const std::string&) -> std::function<void()> {
             struct rlimit saved {};
             ::getrlimit(RLIMIT_FSIZE, &saved);
             struct rlimit small = saved;
             small.rlim_cur = rlim_t{256} * 1024;
             ::signal(SIGXFSZ, SIG_IGN);
             EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
             return [saved] {
                 ::setrlimit(RLIMIT_FSIZE, &saved);
                 ::signal(SIGXFSZ, SIG_DFL);
             };
         }},
    };
    const Bytes big = logRecords(5000);  // 600 KB: more than the room left
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir_.path());
        std::filesystem::create_directories(dir_.path());
        fillStore();
        SettingsStore store(path());
        ASSERT_TRUE(store.checkpoint());
        std::function<void()> undo = c.refuse(path());

        EXPECT_FALSE(store.appendDataForKey(kLogKey, big.data(), big.size()));
        EXPECT_FALSE(store.setDataForKey(kLogKey, big.data(), big.size()));
        EXPECT_FALSE(store.setDataForKey("new", big.data(), big.size()));
        if (std::string(c.name).find("lock") != std::string::npos) {
            // Small writes fit any room; only a lock refuses them.
            EXPECT_FALSE(store.setIntegerForKey("Language_type", 7));
            EXPECT_FALSE(store.setStringForKey("RFID_HAVE_CONNECTED_UUID_KEY", ""));
            EXPECT_FALSE(store.deleteValueForKey(kLogKey));
        }
        EXPECT_EQ(store.getDataForKey(kLogKey), log_);
        EXPECT_FALSE(store.hasKey("new"));
        EXPECT_EQ(store.getIntegerForKey("Language_type"), 3);

        undo();
        EXPECT_TRUE(store.appendDataForKey(kLogKey, big.data(), big.size()));
        EXPECT_EQ(store.getDataSizeForKey(kLogKey), log_.size() + big.size());
    }
}

TEST_F(StoreRecoveryTest, FailedOpenIsTriedAgainOnTheNextCall) {
    const std::string folder = dir_ / "later";
    SettingsStore store(folder + "/settings.db");
    EXPECT_FALSE(store.isOpen());
    EXPECT_FALSE(store.setIntegerForKey("Language_type", 3));
    int number = 0;
    EXPECT_EQ(store.readInteger("Language_type", number), ReadStatus::Failed);

    ASSERT_TRUE(engine::FileUtils::getInstance()->createDirectory(folder));
    EXPECT_TRUE(store.setIntegerForKey("Language_type", 3));
    EXPECT_TRUE(store.isOpen());
    EXPECT_EQ(store.getIntegerForKey("Language_type"), 3);
    EXPECT_FALSE(store.getLastRecovery().happened);
}

TEST_F(StoreRecoveryTest, AppStoreIsRebuiltAndReportsIt) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string saved = files->getWritablePath();
    files->setWritablePath(dir_.path());
    fillStore();
    ASSERT_TRUE(overwrite(path(), 0, garbage(100)));
    // A replace of an earlier run that was killed half-way.
    const std::string leftover = dir_ / (".vantrel-write-" + std::to_string(::getpid()) + "-9.tmp");
    ASSERT_TRUE(files->writeStringToFile("partial export", leftover));

    SettingsStore::resetInstance();
    SettingsStore* store = SettingsStore::getInstance();
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_TRUE(store->isOpen());
    EXPECT_TRUE(store->getLastRecovery().happened);
    EXPECT_TRUE(store->setIntegerForKey("Language_type", 4));

    SettingsStore::resetInstance();
    EXPECT_FALSE(SettingsStore::getInstance()->getLastRecovery().happened);
    EXPECT_EQ(SettingsStore::getInstance()->getIntegerForKey("Language_type"), 4);
    SettingsStore::resetInstance();
    files->setWritablePath(saved);
}

}  // namespace
