/*
 * Checks file lookup, whole-file reads, the writable path, directory handling and atomic
 * replacement against real files in a temporary directory. The tests share one process-wide
 * FileUtils, so the fixture saves its search paths and writable path before a test and puts them
 * back afterwards. Most tests lay out files with put, call the utility and then look at the disk.
 * The last two also fork: one kills a writer amid its replacements, the other needs process
 * numbers known to be ended or running.
 */
#include "engine/file_utils.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine_store/support/temp_dir.h"

namespace {

using engine::FileUtils;
using engine_store::TempDir;

// The file utilities are one per process; each test leaves them as it found
// them.
class FileUtilsTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        savedSearchPaths_ = files_->getSearchPaths();
        savedWritablePath_ = files_->getWritablePath();
    }
    // GoogleTest calls this even when an ASSERT has left the test body early, so changed paths do
    // not leak into the next test.
    void TearDown() override {
        files_->setSearchPaths(savedSearchPaths_);
        files_->setWritablePath(savedWritablePath_);
    }

    // The parent directories come first because a write into a missing directory fails. An ASSERT
    // here leaves only this helper; the calling test goes on with the failure recorded.
    void put(const std::string& path, const std::string& text) {
        ASSERT_TRUE(files_->createDirectory(std::filesystem::path(path).parent_path().string()));
        // The text goes before the path; both are strings, so a swapped call would still compile.
        ASSERT_TRUE(files_->writeStringToFile(text, path));
    }

    // Lists one level, names starting with a dot included, so a forgotten temp file shows up. The
    // order is unspecified, and a directory that cannot be read gives an empty list.
    std::vector<std::string> namesIn(const std::string& directory) {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    FileUtils* files_ = FileUtils::getInstance();
    TempDir dir_;
    std::vector<std::string> savedSearchPaths_;
    std::string savedWritablePath_;
};

TEST_F(FileUtilsTest, SearchPathsResolveInOrder) {
    const std::string first = dir_ / "first/";
    const std::string second = dir_ / "second";  // no trailing slash on purpose
    put(first + "both.txt", "from first");
    put(second + "/both.txt", "from second");
    put(second + "/Reader/Reader.csb", "layout");
    put(second + "/shadowed", "file behind a folder");
    // The first search path has a folder of this name and the second a file. Lookup has to pass
    // over the folder and go on to the file.
    ASSERT_TRUE(files_->createDirectory(first + "shadowed"));
    files_->setSearchPaths({first, second});

    // An empty fullPath means the name must not be found; the loop derives the expected
    // isFileExist answer from it too.
    struct Case {
        std::string name;
        std::string fullPath;
    };
    // Relative names try the search paths in order, so both.txt comes from first. Absolute names
    // are taken as they are, and one that names a folder or nothing is not looked for elsewhere.
    const Case cases[] = {
        {"both.txt", first + "both.txt"},
        {"Reader/Reader.csb", second + "/Reader/Reader.csb"},
        {"shadowed", second + "/shadowed"},
        {"missing.txt", ""},
        {"", ""},
        {first + "both.txt", first + "both.txt"},
        {first + "missing.txt", ""},
        {first + "shadowed", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files_->fullPathForFilename(c.name), c.fullPath);
        EXPECT_EQ(files_->isFileExist(c.name), !c.fullPath.empty());
    }
    EXPECT_EQ(files_->getStringFromFile("both.txt"), "from first");
    // Directory tests use the search paths as well: Reader exists only below second.
    EXPECT_TRUE(files_->isDirectoryExist("Reader"));
    EXPECT_FALSE(files_->isDirectoryExist("both.txt"));

    files_->addSearchPath(dir_.path());
    EXPECT_EQ(files_->getSearchPaths().back(), dir_.path());
    // Neither earlier path has a second/both.txt below it, so only the path just added can supply
    // this one.
    EXPECT_EQ(files_->fullPathForFilename("second/both.txt"), second + "/both.txt");
}

TEST_F(FileUtilsTest, ReadsWholeFilesAndNothingElse) {
    std::string binary;
    // 251 is prime, so the pattern does not line up with power-of-two read blocks; a block lost or
    // read twice would change the content.
    for (int i = 0; i < 200000; ++i) {
        binary.push_back(static_cast<char>(i % 251));  // NULs included, longer than one read
    }
    put(dir_ / "binary.bin", binary);
    put(dir_ / "empty.txt", "");
    const std::vector<unsigned char> data = files_->getDataFromFile(dir_ / "binary.bin");
    EXPECT_EQ(std::string(data.begin(), data.end()), binary);
    // Empty, missing and directory paths all give an empty result, so callers cannot tell them
    // apart by the data alone.
    EXPECT_TRUE(files_->getDataFromFile(dir_ / "empty.txt").empty());
    EXPECT_TRUE(files_->getDataFromFile(dir_ / "missing.bin").empty());
    EXPECT_TRUE(files_->getDataFromFile(dir_.path()).empty());
    EXPECT_EQ(files_->getStringFromFile(dir_ / "missing.bin"), "");
}

TEST_F(FileUtilsTest, WritablePathDefaultsToTheUserDataDirectory) {
    // nullopt stands for a variable that is not set, which differs from one set to an empty
    // string.
    struct Case {
        std::optional<std::string> dataHome;
        std::optional<std::string> home;
        std::string expected;
    };
    // An absolute XDG_DATA_HOME wins. When it is unset, empty or relative, the path is built from
    // HOME, with exactly one slash at each join.
    const Case cases[] = {
        {"/xdg/data", "/home/u", "/xdg/data/vantrel/"},
        {"/xdg/data/", "/home/u", "/xdg/data/vantrel/"},
        {std::nullopt, "/home/u", "/home/u/.local/share/vantrel/"},
        {"", "/home/u/", "/home/u/.local/share/vantrel/"},
        {"relative/ignored", "/home/u", "/home/u/.local/share/vantrel/"},
    };
    const char* oldDataHome = getenv("XDG_DATA_HOME");
    const char* oldHome = getenv("HOME");
    // Copied at once, because setenv and unsetenv may invalidate the pointers getenv returned.
    const std::optional<std::string> savedDataHome =
        oldDataHome ? std::optional<std::string>(oldDataHome) : std::nullopt;
    const std::optional<std::string> savedHome =
        oldHome ? std::optional<std::string>(oldHome) : std::nullopt;
    auto setVariable = [](const char* name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected + " from " + c.dataHome.value_or("(unset)"));
        setVariable("XDG_DATA_HOME", c.dataHome);
        setVariable("HOME", c.home);
        // An empty path drops the chosen one and brings back the default, which must follow the
        // variables set just above.
        files_->setWritablePath("");
        EXPECT_EQ(files_->getWritablePath(), c.expected);
    }
    // The loop uses only EXPECT, so a failed case still reaches this restore.
    setVariable("XDG_DATA_HOME", savedDataHome);
    setVariable("HOME", savedHome);

    files_->setWritablePath(dir_ / "chosen");
    EXPECT_EQ(files_->getWritablePath(), dir_ / "chosen/");
    files_->setWritablePath(dir_ / "chosen/");
    EXPECT_EQ(files_->getWritablePath(), dir_ / "chosen/");
}

TEST_F(FileUtilsTest, DirectoriesAndFilesAreCreatedTestedAndRemoved) {
    const std::string deep = dir_ / "a/b/c";
    EXPECT_FALSE(files_->isDirectoryExist(deep));
    // Creates a and a/b on the way, and accepts the trailing slash.
    EXPECT_TRUE(files_->createDirectory(deep + "/"));
    EXPECT_TRUE(files_->isDirectoryExist(deep));
    EXPECT_TRUE(files_->createDirectory(deep));  // already there
    EXPECT_FALSE(files_->isFileExist(deep));

    const std::string file = deep + "/RFIDLOG.csv";
    ASSERT_TRUE(files_->writeStringToFile("header\n", file));
    EXPECT_TRUE(files_->isFileExist(file));
    EXPECT_FALSE(files_->isDirectoryExist(file));
    EXPECT_FALSE(files_->createDirectory(file));  // a file is in the way
    EXPECT_TRUE(files_->removeFile(file));
    EXPECT_FALSE(files_->isFileExist(file));
    EXPECT_FALSE(files_->removeFile(file));
    // The folder is empty by now, so a plain remove could delete it; removeFile must refuse
    // directories even then.
    EXPECT_FALSE(files_->removeFile(deep));
    EXPECT_TRUE(files_->isDirectoryExist(deep));
    EXPECT_FALSE(files_->createDirectory(""));
}

TEST_F(FileUtilsTest, WriteReplacesTheWholeFileAndLeavesNoTempFile) {
    const std::string path = dir_ / "RFIDMemory.csv";
    // Much longer than the next content, so a write over the old bytes without cutting the file
    // would leave some of them behind.
    ASSERT_TRUE(files_->writeStringToFile(std::string(100000, 'L'), path));
    // A replacement is a new file, so the permissions of the old one must be carried over; 0640 is
    // unlike the usual 0644.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(files_->writeStringToFile("short", path));
    EXPECT_EQ(files_->getStringFromFile(path), "short");
    // A null pointer is accepted with length 0 and empties the file; with a length above 0 it is
    // refused, as the next test shows.
    ASSERT_TRUE(files_->writeDataToFile(nullptr, 0, path));
    EXPECT_EQ(files_->getStringFromFile(path), "");
    EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"RFIDMemory.csv"});

    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permission bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(FileUtilsTest, WriteFailsWhereItCannotWrite) {
    ASSERT_TRUE(files_->createDirectory(dir_ / "folder"));
    const std::string paths[] = {
        dir_ / "missing/parent/file.csv",
        "/proc/vantrel-missing/file.csv",
        "/proc/file.csv",  // read-only even for root
        dir_ / "folder",   // a directory is not replaced
        dir_ / "folder/",
        "",
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(files_->writeStringToFile("data", path));
    }
    EXPECT_TRUE(files_->isDirectoryExist(dir_ / "folder"));
    // Failed writes must not leave a temp file beside their target either.
    EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"folder"});
    EXPECT_FALSE(files_->writeDataToFile(nullptr, 4, dir_ / "null.bin"));
}

// A writer process replaces the file over and over while this process reads
// it; it is then killed at some point in its loop. Every read, and the file
// left behind, must be exactly one of the two contents.
TEST_F(FileUtilsTest, ReplaceIsNeverTorn) {
    const std::string path = dir_ / "log.bin";
    // The contents differ in letter and length (98304 and 71683 bytes), so a mixed, shortened or
    // empty read equals neither.
    const std::string first(std::size_t{96} * 1024, 'A');
    const std::string second = std::string(std::size_t{70} * 1024, 'B') + "end";
    ASSERT_TRUE(files_->writeStringToFile(first, path));

    // Varying how many replacements pass before the kill lands it at
    // different points of the writer's loop.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            for (;;) {
                if (!files_->writeStringToFile(second, path) ||
                    !files_->writeStringToFile(first, path)) {
                    // _exit skips destructors and GoogleTest's own ending, which belong to the
                    // parent; the child must not clean up the shared directory.
                    _exit(1);
                }
            }
        }
        // 4, 11 and 18 changes for the three rounds.
        const int wantedChanges = 4 + round * 7;
        int changes = 0;
        std::string previous = first;
        bool torn = false;
        // The cap on reads ends the loop even if the writer stalls.
        for (int reads = 0; reads < 200000 && changes < wantedChanges && !torn; ++reads) {
            const std::string seen = files_->getStringFromFile(path);
            torn = seen != first && seen != second;
            if (torn) {
                ADD_FAILURE() << "torn read of " << seen.size() << " bytes";
            }
            // Counts changes seen, which may be fewer than those made: two replacements between
            // reads bring back the same content.
            changes += seen != previous ? 1 : 0;
            previous = seen;
        }
        // This succeeds even if the writer has already exited, since it is not yet reaped. The
        // status check below tells the two apart.
        ASSERT_EQ(::kill(writer, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself";
        EXPECT_GT(changes, 0) << "the writer never replaced the file";

        const std::string left = files_->getStringFromFile(path);
        EXPECT_TRUE(left == first || left == second) << left.size() << " bytes left";
    }
}

// Temp files of replaces that were killed half-way are cleared at start-up;
// nothing else is touched, not even a temp file another running process of
// ours is still writing.
TEST_F(FileUtilsTest, LeftoverTempFilesOfEndedWritersAreRemoved) {
    const pid_t ended = fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) {
        _exit(0);
    }
    int status = 0;
    // Reaped before use, because an ended child that nobody has waited for still holds its process
    // number.
    ASSERT_EQ(::waitpid(ended, &status, 0), ended);
    // This child only waits, so that its number belongs to a live process while the clean-up runs.
    const pid_t running = fork();
    ASSERT_GE(running, 0);
    if (running == 0) {
        ::pause();
        _exit(0);
    }
    const std::string endedPid = std::to_string(ended);
    const std::string ownPid = std::to_string(::getpid());
    const std::string runningPid = std::to_string(running);

    struct Case {
        std::string name;
        bool removed;
    };
    // A name qualifies only as the dotted prefix, a process number, a dash, a counter and .tmp at
    // the very end. The near misses each break one part of that and must stay.
    const Case files[] = {
        {".vantrel-write-" + endedPid + "-1.tmp", true},
        {".vantrel-write-" + endedPid + "-27.tmp", true},
        // Left by an earlier process that had our number.
        {".vantrel-write-" + ownPid + "-3.tmp", true},
        {".vantrel-write-" + runningPid + "-1.tmp", false},
        {".vantrel-write-" + endedPid + "-1.tmp.bak", false},
        {".vantrel-write-" + endedPid + ".tmp", false},
        {".vantrel-write-x-1.tmp", false},
        {".vantrel-write--1.tmp", false},
        {"vantrel-write-" + endedPid + "-1.tmp", false},
        {"settings.db", false},
        {"RFIDLOG.csv", false},
    };
    for (const Case& c : files) {
        put(dir_ / c.name, "partial");
    }
    // A folder or a link under one of our names is not a temp file of ours.
    const std::string folder = ".vantrel-write-" + endedPid + "-5.tmp";
    const std::string link = ".vantrel-write-" + endedPid + "-6.tmp";
    ASSERT_TRUE(files_->createDirectory(dir_ / folder));
    // The link points at a file that must survive; its content is checked below in case the
    // clean-up followed the link.
    std::filesystem::create_symlink(dir_ / "settings.db", dir_ / link);

    // Three files are marked for removal above. The call has to come before the running child is
    // killed, or that child's temp file would count as left over.
    EXPECT_EQ(files_->removeLeftoverTempFiles(dir_.path()), 3);
    ::kill(running, SIGKILL);
    ::waitpid(running, &status, 0);

    for (const Case& c : files) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::filesystem::exists(dir_ / c.name), !c.removed);
    }
    EXPECT_TRUE(files_->isDirectoryExist(dir_ / folder));
    // is_symlink looks at the link itself, not at its target.
    EXPECT_TRUE(std::filesystem::is_symlink(dir_ / link));
    EXPECT_EQ(files_->getStringFromFile(dir_ / "settings.db"), "partial");
    EXPECT_EQ(files_->removeLeftoverTempFiles(dir_ / "missing"), 0);
}

}  // namespace
