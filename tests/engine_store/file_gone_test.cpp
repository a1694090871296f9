// The store's file deleted or replaced while tags are appended: no append
// is acknowledged into a file nobody will open again. The store writes the
// file again from what its connection still reads, says so, and goes on;
// the next open finds every acknowledged tag, in order.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/settings_store.h"
#include "engine_store/support/temp_dir.h"

namespace {

using engine::SettingsStore;
using Bytes = std::vector<unsigned char>;

constexpr std::size_t kRecord = 120;
constexpr const char* kLog = "log";

Bytes record(int n) {
    Bytes bytes(kRecord, 0);
    std::memcpy(bytes.data(), &n, sizeof n);
    return bytes;
}

// A file that is a database of someone else's.
void writeOtherDatabase(const std::string& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE other(x); INSERT INTO other VALUES(42);", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

struct Case {
    const char* name;
    bool replace;
};

class FileGone : public testing::TestWithParam<Case> {};

TEST_P(FileGone, EveryAcknowledgedTagIsThereAtTheNextOpen) {
    engine_store::TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir / "settings.db";
    Bytes acknowledged;
    std::size_t told = 0;
    {
        SettingsStore store(path);
        ASSERT_TRUE(store.setIntegerForKey("Language_type", 3));
        store.setRecoveredBack([&told] { ++told; });
        for (int n = 0; n < 60; ++n) {
            if (n == 20) {
                ASSERT_EQ(::unlink(path.c_str()), 0);
                if (GetParam().replace) {
                    writeOtherDatabase(dir / "other.db");
                    std::filesystem::rename(dir / "other.db", path);
                }
            }
            const Bytes tag = record(n);
            if (store.appendDataForKey(kLog, tag.data(), tag.size())) {
                acknowledged.insert(acknowledged.end(), tag.begin(), tag.end());
            }
        }
        EXPECT_EQ(acknowledged.size(), 60 * kRecord) << "the store went on";
        EXPECT_EQ(told, 1u);
        EXPECT_EQ(store.recoveryCount(), 1u);
        const engine::StoreRecovery& report = store.getLastRecovery();
        EXPECT_TRUE(report.happened);
        EXPECT_TRUE(report.fileGone);
        EXPECT_NE(report.problem.find(GetParam().replace ? "replaced" : "deleted"),
                  std::string::npos)
            << report.problem;
        // A replacing file is kept aside, never thrown away.
        ASSERT_EQ(report.setAside.empty(), !GetParam().replace);
        if (GetParam().replace) {
            EXPECT_TRUE(std::filesystem::exists(report.setAside.front()));
        }
        EXPECT_EQ(store.getDataForKey(kLog), acknowledged);
    }
    SettingsStore reopened(path);
    ASSERT_TRUE(reopened.isOpen());
    EXPECT_FALSE(reopened.getLastRecovery().happened) << "the report was told already";
    EXPECT_EQ(reopened.getDataForKey(kLog), acknowledged);
    EXPECT_EQ(reopened.getIntegerForKey("Language_type"), 3);
}

// Deleted while nothing is written: going to the background (a phone's
// last chance before it may stop the app) and closing write it again.
TEST(FileGoneQuietly, CheckpointAndCloseWriteTheFileAgain) {
    engine_store::TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir / "settings.db";
    const Bytes tag = record(7);
    for (const bool viaCheckpoint : {true, false}) {
        SCOPED_TRACE(viaCheckpoint ? "checkpoint" : "close");
        {
            SettingsStore store(path);
            ASSERT_TRUE(store.setDataForKey(kLog, tag.data(), tag.size()));
            ASSERT_EQ(::unlink(path.c_str()), 0);
            if (viaCheckpoint) {
                ASSERT_TRUE(store.checkpoint());
                EXPECT_TRUE(store.getLastRecovery().fileGone);
            }
        }
        SettingsStore reopened(path);
        EXPECT_EQ(reopened.getDataForKey(kLog), tag);
    }
}

INSTANTIATE_TEST_SUITE_P(Store, FileGone,
                         testing::Values(Case{"Deleted", false}, Case{"Replaced", true}),
                         [](const testing::TestParamInfo<Case>& param) {
                             return param.param.name;
                         });

}  // namespace
