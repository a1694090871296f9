/*
 * Checks the app's real layout files, one test per file, and then the tables those checks rely on.
 * The file list comes from the resource folder, so a new layout is covered without a change here.
 * Fonts and tables come from CheckEnvironment.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/file_utils.h"
#include "engine/ref.h"
#include "layout_check/support/check_environment.h"
#include "layout_check/support/layout_checker.h"

namespace {

using layout_check::CheckEnvironment;

class LayoutFile : public ::testing::TestWithParam<std::string> {
  protected:
    void TearDown() override { engine::AutoreleasePool::getInstance().drain(); }
};

// Every layout file of the app loads with the app's readers, names only
// resources that exist, holds the nodes the app finds in it and keeps the
// touch and text sizes of the design.
TEST_P(LayoutFile, LoadsWithItsNodesAndKeepsTheDesignRules) {
    // Stops this test at once, since text cannot be measured properly without fonts.
    ASSERT_TRUE(CheckEnvironment::fonts().isUsable()) << "the fonts are needed";
    for (const std::string& problem : layout_check::checkFile(
             GetParam(), CheckEnvironment::tables(), CheckEnvironment::fonts())) {
        ADD_FAILURE() << problem;
    }
}

// GoogleTest accepts only letters, digits and underscores here, and names must be unique:
// "Public/Layer.csb" becomes "Public_Layer_csb".
std::string testName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name;
    for (char c : info.param) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Resources, LayoutFile,
                         ::testing::ValuesIn(layout_check::layoutFiles(VANTREL_RESOURCE_DIR)),
                         testName);

TEST(LayoutTables, EveryRowReadsAndNamesALayoutFileThatExists) {
    const layout_check::Tables& tables = CheckEnvironment::tables();
    for (const std::string& error : tables.errors) {
        ADD_FAILURE() << error;
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    for (const auto& row : tables.required) {
        // An empty path means the file was not found on the search paths.
        EXPECT_FALSE(files->fullPathForFilename(row.file).empty())
            << row.where << ": no layout file " << row.file;
    }
    for (const auto& row : tables.exceptions) {
        EXPECT_FALSE(files->fullPathForFilename(row.file).empty())
            << row.where << ": no layout file " << row.file;
    }
}

}  // namespace
