/*
 * Runs DesktopShare in a temp folder and checks the copies it makes in the download folder and
 * what it tells, opens and notifies. The callbacks from settings() append to the fixture's
 * vectors, which the tests then read. There are two ways in: share.share(), which returns the path
 * of the copy, and the app's static ShareFile::ShareFileFile, which reaches a DesktopShare only
 * while one is alive.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/app/desktop_share.h"
#include "pages/memory/share_file.h"

namespace {

namespace fs = std::filesystem;

std::string contentOf(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Share : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/vantrel-share-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // The download folder is not made here, so a copy found in it by the first test also shows
        // that the share creates the folder.
        fs::create_directories(root / "app");
        downloads = root / "Downloads";
    }
    void TearDown() override { fs::remove_all(root); }

    // The callbacks capture the fixture, so a share made from these settings must go before the
    // fixture does; as a local of the test body it does.
    desktop::DesktopShare::Settings settings(bool open = false) {
        return {downloads.string(), open, [this](const std::string& line) { told.push_back(line); },
                [this](const std::string& path) {
                    opened.push_back(path);
                    return true;
                },
                [this](const std::string& name, const std::string& folder, bool saved) {
                    notices.push_back((saved ? "saved " : "not saved ") + name + " in " + folder);
                }};
    }
    fs::path exportFile(const std::string& name, const std::string& text) {
        const fs::path file = root / "app" / name;
        std::ofstream(file) << text;
        return file;
    }

    fs::path root;
    fs::path downloads;
    std::vector<std::string> told;
    std::vector<std::string> opened;
    // What the window's notice is told.
    std::vector<std::string> notices;
};

TEST_F(Share, TheAppsShareCopiesIntoTheDownloadFolderAndSaysWhere) {
    desktop::DesktopShare share(settings());
    const fs::path file = exportFile("RFIDLOG.csv", "\r\nFDX-B,1,000000123456");
    // The share object is not passed: having been constructed is enough for the app's static call
    // to reach it.
    ShareFile::ShareFileFile(file.string(), [](bool) {});

    const fs::path copy = downloads / "RFIDLOG.csv";
    EXPECT_EQ(contentOf(copy), "\r\nFDX-B,1,000000123456");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(copy.string()), std::string::npos) << told[0];
    EXPECT_TRUE(fs::exists(file)) << "the app's own file stays";
    EXPECT_TRUE(opened.empty()) << "opened only when asked";
    EXPECT_EQ(notices, std::vector<std::string>{"saved RFIDLOG.csv in " + downloads.string()});
}

TEST_F(Share, NeverOverAFileAlreadyThere) {
    desktop::DesktopShare share(settings(true));
    fs::create_directories(downloads);
    std::ofstream(downloads / "RFIDMemory.csv") << "the user's own";
    std::ofstream(downloads / "RFIDMemory (2).csv") << "an older export";
    const fs::path file = exportFile("RFIDMemory.csv", "new rows");

    // RFIDMemory.csv and "(2)" are taken, so the first free number is 3. That copy then occupies
    // 3, and the same file shared again becomes 4.
    EXPECT_EQ(share.share(file.string()), (downloads / "RFIDMemory (3).csv").string());
    EXPECT_EQ(share.share(file.string()), (downloads / "RFIDMemory (4).csv").string());
    EXPECT_EQ(contentOf(downloads / "RFIDMemory.csv"), "the user's own");
    EXPECT_EQ(contentOf(downloads / "RFIDMemory (2).csv"), "an older export");
    EXPECT_EQ(contentOf(downloads / "RFIDMemory (4).csv"), "new rows");
    // What gets opened is the copy in the download folder, once for each share, not the app's
    // exported file.
    EXPECT_EQ(opened, (std::vector<std::string>{(downloads / "RFIDMemory (3).csv").string(),
                                                (downloads / "RFIDMemory (4).csv").string()}));
    // The notice names the copy as it is called in the folder.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1], "saved RFIDMemory (4).csv in " + downloads.string());
}

TEST_F(Share, NothingToCopyIsSaidAndNothingIsWritten) {
    desktop::DesktopShare share(settings(true));
    struct Case {
        const char* what;
        std::string path;
        std::string toldHas;
    };
    const Case cases[] = {
        {"a file that does not exist", (root / "app" / "gone.csv").string(), "no file at"},
        {"a directory", (root / "app").string(), "no file at"},
        {"an empty path", "", "no file at"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // told starts empty for each row so that its one line can be counted; notices is not
        // cleared, so the newest entry is the one checked.
        told.clear();
        EXPECT_EQ(share.share(c.path), "");
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find(c.toldHas), std::string::npos) << told[0];
        // Never a notice that says it was saved.
        ASSERT_FALSE(notices.empty());
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(notices.back().rfind("not saved ", 0), 0u) << notices.back();
    }
    EXPECT_FALSE(fs::exists(downloads) && !fs::is_empty(downloads));
    EXPECT_TRUE(opened.empty());

    // The open and notice callbacks are left empty here, so a refused share has to manage without
    // calling them.
    desktop::DesktopShare nowhere(
        {"", false, [this](const std::string& l) { told.push_back(l); }, {}, {}});
    told.clear();
    EXPECT_EQ(nowhere.share(exportFile("RFIDLOG.csv", "x").string()), "");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("no download folder"), std::string::npos);
}

// The inner block ends the share's life before the app's call, and that call must then neither
// write nor tell anything.
TEST_F(Share, GoneWithTheSession) {
    { desktop::DesktopShare share(settings()); }
    // No share target any more: the app's share call does nothing.
    ShareFile::ShareFileFile(exportFile("RFIDLOG.csv", "x").string(), [](bool) {});
    EXPECT_FALSE(fs::exists(downloads / "RFIDLOG.csv"));
    EXPECT_TRUE(told.empty());
}

}  // namespace
