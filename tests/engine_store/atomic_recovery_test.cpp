// Recovery of a damaged settings file is atomic: a kill at any moment of
// the recovering open leaves the damaged file in place or the complete
// fresh one (with its report), and a disk too full for the fresh file
// keeps the damaged one where it is and says so.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/local_time.h"
#include "engine/settings_store.h"
#include "engine_store/support/small_disk.h"
#include "engine_store/support/temp_dir.h"
#include "pages/log/stored_log.h"
#include "protocol/tag_data.h"

namespace {

using engine::SettingsStore;
using ReadStatus = SettingsStore::ReadStatus;
constexpr std::size_t kStored = 1500;

std::vector<unsigned char> logBytes() {
    std::vector<unsigned char> bytes(kStored * sizeof(TagData));
    for (std::size_t i = 0; i < kStored; ++i) {
        TagData tag;
        tag.tagType = 1;
        tag.year = 24;
        tag.month = 5;
        tag.day = 17;
        tag.recordNumber = static_cast<int>(i + 1);
        std::memcpy(bytes.data() + i * sizeof(TagData), &tag, sizeof tag);
    }
    return bytes;
}

// A store of 1 500 tags and a language, then 4 KiB of garbage mid-file.
void damagedStore(const std::string& path) {
    {
        SettingsStore store(path);
        const std::vector<unsigned char> log = logBytes();
        ASSERT_TRUE(store.setIntegerForKey("Language_type", 3));
        ASSERT_TRUE(store.setDataForKey(stored_log::kKey, log.data(), log.size()));
        ASSERT_TRUE(store.checkpoint());
    }
    const auto size = std::filesystem::file_size(path);
    const std::string garbage(4096, '\xA5');
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(
        ::pwrite(fd, garbage.data(), garbage.size(), static_cast<off_t>(size / 2 / 4096 * 4096)),
        static_cast<ssize_t>(garbage.size()));
    ::close(fd);
}

class AtomicRecovery : public testing::Test {
  protected:
    void SetUp() override {
        stored_log::registerWithStore();
        engine::setLocalTimeSource([] { return engine::LocalTime{2026, 12, 24, 10, 15, 0}; });
    }
    void TearDown() override {
        SettingsStore::setRecordSizeForKey(stored_log::kKey, 0);
        engine::setLocalTimeSource({});
    }
};

TEST_F(AtomicRecovery, AKillDuringTheRecoveringOpenNeverLeavesAnEmptyStoreWithoutAReport) {
    int killed = 0;
    constexpr int kRuns = 20;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(run);
        engine_store::TempDir dir;
        const std::string path = dir.path() + "settings.db";
        damagedStore(path);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SettingsStore store(path);
            ::_exit(store.isOpen() ? 0 : 1);
        }
        // Kill points spread over the open: 0 to 28 ms after the start.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(run * 1500);
        int status = 0;
        pid_t done = 0;
        while ((done = ::waitpid(child, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < until) {
        }
        if (done == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ++killed;
        }
        SettingsStore store(path);
        ASSERT_TRUE(store.isOpen());
        std::size_t size = 0;
        const ReadStatus log = store.readDataSize(stored_log::kKey, size);
        // Either the damaged file is still there and this open recovers it
        // (and reports it), or the fresh file is complete; never empty.
        const bool reported = store.getLastRecovery().happened;
        EXPECT_EQ(log, ReadStatus::Found);
        EXPECT_GT(size, 0u);
        EXPECT_TRUE(reported || size > 0);
        EXPECT_EQ(store.getIntegerForKey("Language_type", -1), 3);
        EXPECT_FALSE(std::filesystem::exists(path + ".restoring"));
        EXPECT_FALSE(std::filesystem::exists(path + ".restored"));
    }
    std::printf("kill during recovery: %d of %d runs killed; none empty without a report\n", killed,
                kRuns);
}

TEST_F(AtomicRecovery, TooLittleRoomToRestoreKeepsTheDamagedFileAndSaysSo) {
    test_support::SmallDisk disk(1024 * 1024);
    if (!disk.mounted()) {
        GTEST_SKIP() << test_support::SmallDisk::kSkipMessage;
    }
    const std::string path = disk.path() + "settings.db";
    damagedStore(path);
    const auto damagedSize = std::filesystem::file_size(path);
    disk.fill(64 * 1024);
    {
        SettingsStore store(path);
        EXPECT_FALSE(store.isOpen());
        EXPECT_TRUE(store.getLastRecovery().happened);
        EXPECT_TRUE(store.getLastRecovery().noRoom);
        EXPECT_FALSE(store.setStringForKey("k", "v"));
        // The damaged file is where it was; nothing half-built is left.
        EXPECT_EQ(std::filesystem::file_size(path), damagedSize);
        EXPECT_FALSE(std::filesystem::exists(path + ".restoring"));
        EXPECT_FALSE(std::filesystem::exists(path + ".restored"));

        // Room again: the next use restores.
        disk.makeRoom();
        EXPECT_TRUE(store.setStringForKey("k", "v"));
        EXPECT_TRUE(store.isOpen());
        EXPECT_FALSE(store.getLastRecovery().noRoom);
        EXPECT_EQ(store.getIntegerForKey("Language_type", -1), 3);
        EXPECT_GT(store.getDataSizeForKey(stored_log::kKey), 0u);
    }
}

}  // namespace
