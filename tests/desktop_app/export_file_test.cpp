/*
 * Checks writeAside, which lets a writer callback fill a temp file and puts the result at the
 * target only when the writer succeeds. Each test has a folder of its own and looks at the
 * outcome, and most also at the target's content and the folder's names, where a temp file left
 * behind would show. The bool argument says whether an existing target may be replaced.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/app/export_file.h"

namespace {

namespace fs = std::filesystem;
using desktop::export_file::Outcome;
using desktop::export_file::writeAside;

std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void putFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class ExportFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders; remove_all clears what an earlier run left under the same name.
        dir = fs::temp_directory_path() /
              ("vantrel-export-file-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        target = dir / "tags.csv";
    }
    void TearDown() override { fs::remove_all(dir); }

    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir)) {
            found.push_back(entry.path().filename().string());
        }
        return found;
    }

    fs::path dir;
    fs::path target;
};

TEST_F(ExportFile, TheTargetAppearsOnlyWhole) {
    // Starts as true, so the check below also fails when the writer is never called.
    bool seenDuringWrite = true;
    const auto result =
        writeAside(target, false, [&](const std::string& temp, std::string& reason) {
            seenDuringWrite = fs::exists(target);
            return desktop::export_file::bytesWriter("a,b\r\nc,d")(temp, reason);
        });
    EXPECT_EQ(result.outcome, Outcome::Written);
    EXPECT_FALSE(seenDuringWrite);
    EXPECT_EQ(contentOf(target), "a,b\r\nc,d");
    EXPECT_EQ(names(), std::vector<std::string>{"tags.csv"});
    // Readable by others as an ordinary file is, not the temp file's 0600.
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // umask can only be read by setting it, so the old value is put back at once. With a umask of
    // 022 the expected mode is 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST_F(ExportFile, AFailedWriteLeavesNothingAndAnOlderFileAsItWas) {
    putFile(target, "older");
    // Even with replacing allowed, a writer that returns false must not cost the older file, and
    // its reason comes out unchanged.
    const auto result = writeAside(target, true, [](const std::string&, std::string& reason) {
        reason = "No space left on device";
        return false;
    });
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(result.reason, "No space left on device");
    EXPECT_EQ(contentOf(target), "older");
    EXPECT_EQ(names(), std::vector<std::string>{"tags.csv"});
}

TEST_F(ExportFile, AnExistingFileIsReplacedOnlyWhenAsked) {
    putFile(target, "older");
    EXPECT_EQ(writeAside(target, false, desktop::export_file::bytesWriter("new")).outcome,
              Outcome::Exists);
    EXPECT_EQ(contentOf(target), "older");
    EXPECT_EQ(writeAside(target, true, desktop::export_file::bytesWriter("new")).outcome,
              Outcome::Written);
    EXPECT_EQ(contentOf(target), "new");
    EXPECT_EQ(names(), std::vector<std::string>{"tags.csv"});
}

TEST_F(ExportFile, AFileThatAppearsWhileWritingIsKept) {
    const auto result =
        writeAside(target, false, [&](const std::string& temp, std::string& reason) {
            // The target is missing when writeAside starts and appears before the writer returns,
            // so a check made only at the start would miss it.
            putFile(target, "another program's");
            return desktop::export_file::bytesWriter("ours")(temp, reason);
        });
    EXPECT_EQ(result.outcome, Outcome::Exists);
    EXPECT_EQ(contentOf(target), "another program's");
    EXPECT_EQ(names(), std::vector<std::string>{"tags.csv"});
}

TEST_F(ExportFile, AFolderThatIsNotThereSaysWhy) {
    // The missing parent folder is not created; the reason is the system's text for ENOENT.
    const auto result =
        writeAside(dir / "missing" / "tags.csv", false, desktop::export_file::bytesWriter("x"));
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(result.reason, "No such file or directory");
}

}  // namespace
