// A program that logs live tags into the real store is killed with SIGKILL
// at random moments; after every kill the store must hold whole records, all
// it reported stored, in order, and the export file must be an old or a new
// export, never a torn one.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "engine/file_utils.h"
#include "engine/settings_store.h"
#include "pages/memory/csv_export.h"
#include "protocol/tag_data.h"

namespace {

using Clock = std::chrono::steady_clock;

// A running logger; its stdout comes back through a pipe.
class Logger {
  public:
    Logger(const std::string& dir, const char* mode) {
        int fds[2];
        if (::pipe(fds) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            ::execl(LIVE_TAG_LOGGER, LIVE_TAG_LOGGER, dir.c_str(), mode, nullptr);
            _exit(127);
        }
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~Logger() {
        if (pid_ > 0) {
            kill();
        }
        if (out_ >= 0) {
            ::close(out_);
        }
    }
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    bool started() const { return pid_ > 0 && out_ >= 0; }

    // Reads until `lines` more numbers came; false when the program ended.
    bool waitForLines(int lines) {
        while (lines > 0) {
            if (!readSome()) {
                return false;
            }
            lines -= newLines_;
            newLines_ = 0;
        }
        return true;
    }

    // SIGKILL, then everything it wrote before it died. The exit status,
    // for a report when it stopped by itself.
    int kill() {
        ::kill(pid_, SIGKILL);
        while (readSome()) {
        }
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

    // The last number it printed whole; 0 when none.
    std::size_t lastReported() const { return last_; }

  private:
    bool readSome() {
        char buffer[512];
        const ssize_t count = ::read(out_, buffer, sizeof buffer);
        if (count <= 0) {
            return false;
        }
        for (ssize_t i = 0; i < count; ++i) {
            if (buffer[i] == '\n') {
                last_ = std::stoul(line_);
                line_.clear();
                ++newLines_;
            } else {
                line_.push_back(buffer[i]);
            }
        }
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    std::string line_;
    std::size_t last_ = 0;
    int newLines_ = 0;
};

class KillLog : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "vantrel-kill-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern + "/";
        engine::FileUtils::getInstance()->setSearchPaths({VANTREL_RESOURCE_DIR});
        engine::SettingsStore::setRecordSizeForKey(csv_export::kStoredLogKey, sizeof(TagData));
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // What the store holds after a kill; fails the test on any torn,
    // missing or misplaced record.
    std::vector<unsigned char> checkStore(std::size_t reported) {
        engine::SettingsStore store(dir_ + "settings.db");
        EXPECT_TRUE(store.isOpen());
        EXPECT_FALSE(store.getLastRecovery().happened) << "a kill damaged the file";
        std::vector<unsigned char> log;
        EXPECT_EQ(store.readData(csv_export::kStoredLogKey, log),
                  engine::SettingsStore::ReadStatus::Found);
        EXPECT_EQ(log.size() % sizeof(TagData), 0u);
        const std::size_t stored = log.size() / sizeof(TagData);
        // Every reported record, and at most the one being stored when the
        // kill came.
        EXPECT_GE(stored, reported);
        EXPECT_LE(stored, reported + 1);
        for (std::size_t i = 0; i < stored; ++i) {
            TagData tag;
            std::memcpy(&tag, log.data() + i * sizeof(TagData), sizeof tag);
            if (tag.recordNumber != static_cast<int>(i + 1) || tag.rowNumber != tag.recordNumber ||
                tag.tagType != 1 || tag.numberLength != 6) {
                ADD_FAILURE() << "record " << i + 1 << " of " << stored << " is not whole";
                break;
            }
        }
        return log;
    }

    // Kills a logger in `mode` at random moments until `kills` kills or
    // `budget` of time; `afterKill` checks what is left each time.
    template <typename Check>
    int killRepeatedly(const char* mode, int kills, Clock::duration budget, Check afterKill) {
        std::mt19937 random(20240517);
        const Clock::time_point end = Clock::now() + budget;
        int done = 0;
        while (done < kills && Clock::now() < end && !HasFailure()) {
            Logger logger(dir_, mode);
            if (!logger.started()) {
                ADD_FAILURE() << "cannot start " << LIVE_TAG_LOGGER;
                break;
            }
            const int lines = std::uniform_int_distribution<int>(1, 30)(random);
            if (!logger.waitForLines(lines)) {
                ADD_FAILURE() << "the logger stopped by itself, status " << logger.kill();
                break;
            }
            // A varying amount of work moves the kill across the steps of the
            // next store call.
            volatile unsigned spin = 0;
            const unsigned work = std::uniform_int_distribution<unsigned>(0, 400000)(random);
            for (unsigned i = 0; i < work; ++i) {
                spin = spin + i;
            }
            const int status = logger.kill();
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            afterKill(logger.lastReported());
            ++done;
        }
        return done;
    }

    std::string dir_;
};

TEST_F(KillLog, KilledLoggerLosesNoReportedTagAndTearsNoRecord) {
    const int kills = killRepeatedly("log", 200, std::chrono::seconds(40),
                                     [this](std::size_t reported) { checkStore(reported); });
    EXPECT_GE(kills, 20) << "too few kills in the time given";
    std::printf("%d kills\n", kills);
}

TEST_F(KillLog, KilledExportLeavesTheOldOrTheNewFile) {
    const std::string header = csv_export::logHeader();
    const std::string path = dir_ + csv_export::kLogFileName;
    const int kills =
        killRepeatedly("export", 100, std::chrono::seconds(20), [&](std::size_t reported) {
            const std::vector<unsigned char> log = checkStore(reported);
            const std::string written = engine::FileUtils::getInstance()->getStringFromFile(path);
            const std::size_t stored = log.size() / sizeof(TagData);
            bool known = false;
            for (std::size_t n : {reported, reported + 1}) {
                if (n >= 1 && n <= stored &&
                    written == csv_export::logText(header, log.data(), n * sizeof(TagData))) {
                    known = true;
                }
            }
            EXPECT_TRUE(known) << "export of " << written.size() << " bytes after " << reported
                               << " reported";
        });
    EXPECT_GE(kills, 10) << "too few kills in the time given";
    std::printf("%d kills\n", kills);
    // Temp files of the replaces the kills cut short go at the next start.
    engine::FileUtils::getInstance()->removeLeftoverTempFiles(dir_);
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        EXPECT_EQ(entry.path().filename().string().rfind(".vantrel-write-", 0), std::string::npos)
            << entry.path();
    }
}

}  // namespace
