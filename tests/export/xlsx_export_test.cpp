/*
 * Checks the spreadsheet export through real files in a scratch directory. A successful write must
 * leave just the finished workbook, and a failed one must return false and keep what was at the
 * target. The last test covers turning stored log bytes back into tags.
 */
#include "pages/memory/xlsx_export.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "text/support/scratch_dir.h"

namespace {

// Three identical tags dated 29 February of year 24, a leap year.
std::vector<TagData> someTags() {
    TagData tag;
    tag.tagType = 1;
    tag.numberLength = 6;
    tag.year = 24;
    tag.month = 2;
    tag.day = 29;
    return std::vector<TagData>(3, tag);
}

// Directory order is unspecified, so callers compare against a single expected name.
std::vector<std::string> namesIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(XlsxExport, WritesTheWholeFileAndLeavesNoTempFile) {
    test_support::ScratchDir dir;
    const std::vector<TagData> tags = someTags();
    ASSERT_TRUE(xlsx_export::writeTags(dir.file("log.xlsx"), tags));
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"log.xlsx"});
    // A zip file: a spreadsheet opens it.
    const std::string bytes = test_support::readFile(dir.file("log.xlsx"));
    ASSERT_GT(bytes.size(), 4u);
    // Zip files with entries start with the letters PK.
    EXPECT_EQ(bytes.substr(0, 2), "PK");
}

TEST(XlsxExport, AFailedWriteSaysSoAndKeepsWhatWasThere) {
    test_support::ScratchDir dir;
    const std::vector<TagData> tags = someTags();
    // The file cannot take the place of a directory: the workbook is written
    // aside, and the rename fails.
    std::filesystem::create_directory(dir.file("taken.xlsx"));
    EXPECT_FALSE(xlsx_export::writeTags(dir.file("taken.xlsx"), tags));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("taken.xlsx")));
    // The workbook written aside must be gone too after the failed rename.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"taken.xlsx"});

    // The parent directory does not exist, so nothing can be created there.
    EXPECT_FALSE(xlsx_export::writeTags(dir.file("missing/log.xlsx"), tags));
    EXPECT_FALSE(xlsx_export::writeTags("", tags));

    dir.write("old.xlsx", "older export");
    // A directory holding the temporary file's name blocks the write before the old export is
    // replaced.
    std::filesystem::create_directory(dir.file("old.xlsx.part"));
    EXPECT_FALSE(xlsx_export::writeTags(dir.file("old.xlsx"), tags));
    EXPECT_EQ(test_support::readFile(dir.file("old.xlsx")), "older export");
}

TEST(XlsxExport, StoredLogGivesItsCompleteRecords) {
    const std::vector<TagData> tags = someTags();
    // Ten bytes beyond three whole records stand for an incomplete fourth, which must not be
    // counted.
    std::vector<unsigned char> bytes(tags.size() * sizeof(TagData) + 10);
    std::memcpy(bytes.data(), tags.data(), tags.size() * sizeof(TagData));
    EXPECT_EQ(xlsx_export::tagsOfStoredLog(bytes.data(), bytes.size()).size(), 3u);
    EXPECT_TRUE(xlsx_export::tagsOfStoredLog(nullptr, 500).empty());
    // 119 bytes must be too few for even one record.
    EXPECT_TRUE(xlsx_export::tagsOfStoredLog(bytes.data(), 119).empty());
}

}  // namespace
