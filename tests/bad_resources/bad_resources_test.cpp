// The app launched on a copy of its resources with a layout cut in half and
// a language row whose quote is left open: it names both at launch, keeps
// the broken page out of reach, and never follows a missing page. One launch
// per process, so this suite is its own binary.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "app/app_delegate.h"
#include "app/main_scene.h"
#include "app/scene_control.h"
#include "engine/application.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/settings_store.h"
#include "engine/widgets/button.h"
#include "pages/log/log_layer.h"
#include "pages/reader/reader_infos.h"
#include "pages/reader/reader_layer.h"
#include "sim/simulated_radio.h"
#include "text/language_csv_reader.h"
#include "views/rf_layer.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary so the bytes come through unchanged; a file that cannot be opened gives an empty
// string.
std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Truncation matters for the halved layout, which must not keep its old tail. The temporary stream
// closes at the end of the statement, so the file is complete before the launch reads it.
void writeWhole(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Holds its state in statics because the app is launched once for the whole suite. SetUpTestSuite
// damages a copy of the resources, launches on it and records the outcome in launched_ and errors_
// for the tests to read. The scene and the language are shared as well, so a test that changes
// them has to put them back.
class BadResources : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string pattern = ::testing::TempDir() + "vantrel-bad-resources-XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs the string's own buffer, and
        // pattern holds the real path afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::copy(VANTREL_RESOURCE_DIR, root_ / "resources", fs::copy_options::recursive);
        const fs::path reader = root_ / "resources/Reader/Reader.csb";
        const std::string layout = readWhole(reader);
        // Integer division keeps the smaller half: of 1001 bytes the first 500 remain.
        writeWhole(reader, layout.substr(0, layout.size() / 2));
        // The Cancel row's German text opens a quote that never closes.
        const fs::path table = root_ / "resources/CSV/Language/Language.csv";
        std::string texts = readWhole(table);
        const std::string row = "Cancel,取消,Cancel,Abbrechen,";
        const std::size_t at = texts.find(row);
        // If the table's row no longer reads like this, setup ends here with a failure instead of
        // launching on an undamaged table. launched_ then stays false, which the tests that assert
        // it report.
        ASSERT_NE(at, std::string::npos);
        texts.replace(at, row.size(), "Cancel,取消,Cancel,\"Abbrechen,");
        writeWhole(table, texts);
        fs::create_directories(root_ / "data");

        // Search path, writable path, settings and frame size are set before the app's entry point
        // runs, so the launch reads the damaged copy and has the temporary data directory as its
        // writable path.
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setSearchPaths({(root_ / "resources").string()});
        files->setWritablePath((root_ / "data").string() + "/");
        engine::SettingsStore::resetInstance();
        engine::Director::getInstance()->setFrameSize(engine::Size{720, 1280});
        radio_ = std::make_unique<sim::SimulatedRadio>();
        ::testing::internal::CaptureStderr();
        vantrelAppEntry();
        launched_ = engine::Application::getInstance()->onLaunch();
        // The memory page and the scanner list are made a second later.
        engine::Director::getInstance()->advance(1.1f);
        // Taken after the clock has advanced, so messages from the pages made late are included
        // with those of the launch itself.
        errors_ = ::testing::internal::GetCapturedStderr();
    }
    static void TearDownTestSuite() {
        radio_.reset();
        engine::SettingsStore::resetInstance();
        std::error_code ignored;
        // The overload with an error code does not throw, so a failed clean-up does not fail the
        // suite.
        fs::remove_all(root_, ignored);
    }

    static fs::path root_;
    static std::unique_ptr<sim::SimulatedRadio> radio_;
    static bool launched_;
    static std::string errors_;
};

fs::path BadResources::root_;
std::unique_ptr<sim::SimulatedRadio> BadResources::radio_;
bool BadResources::launched_ = false;
std::string BadResources::errors_;

TEST_F(BadResources, LaunchNamesTheBrokenLayoutAndTheBrokenLanguageRow) {
    ASSERT_TRUE(launched_);
    EXPECT_NE(errors_.find("Reader/Reader.csb is not a readable layout"), std::string::npos)
        << errors_;
    EXPECT_NE(errors_.find("(\"Cancel\") leaves a quote open; its texts show in English"),
              std::string::npos)
        << errors_;
    // Nothing else is reported.
    EXPECT_EQ(std::count(errors_.begin(), errors_.end(), '\n'), 3) << errors_;
}

TEST_F(BadResources, TheBrokenRowShowsEnglishAndTheRowsAfterItAreWhole) {
    LanguageCsvReader* language = LanguageCsvReader::getInstance();
    ASSERT_TRUE(language->isBrokenRow(language->getRowByID("Cancel")));
    LanguageCsvReader::setLanguageType(ZetLanguageType::German);
    // No scene is passed: the test reads texts by their ids and needs no labels changed.
    language->resetLanguage(nullptr);
    EXPECT_EQ(language->getLanguageTextByID("Cancel"), "Cancel");
    // A German text here shows that the switch took effect, so the English "Cancel" above comes
    // from the broken row and not from a language that never changed.
    EXPECT_EQ(language->getLanguageTextByID("Delete"), "Löschen");
    EXPECT_EQ(language->getLanguageTextByID("NoData"), "Keine Einträge vorhanden");
    // The language outlives this test, so English is restored for whichever test runs next.
    LanguageCsvReader::setLanguageType(ZetLanguageType::English);
    language->resetLanguage(nullptr);
}

TEST_F(BadResources, APageWhoseLayoutIsBrokenStaysOutOfReach) {
    ASSERT_TRUE(launched_);
    EXPECT_EQ(ReaderLayer::getInstance(), nullptr);
    MainScene* scene = MainScene::getInstance();
    // Remembered so that the checks below can show that neither the click nor the trip to another
    // page has changed it.
    RFLayer* shown = SceneControl::getInstance()->getCurrectLayer();
    ASSERT_EQ(shown, LOGLayer::getInstance());
    auto* scannerTab = scene->getTabBar()->childNamed<engine::Button>("Btn_Reader");
    ASSERT_NE(scannerTab, nullptr);
    // Calls the tab handler directly, without a simulated touch.
    scene->btnClick(scannerTab);
    EXPECT_EQ(SceneControl::getInstance()->getCurrectLayer(), shown);
    // The tab is checked as well as the page, since a refused switch must not leave the scanner
    // tab selected over the log page.
    EXPECT_EQ(scene->getSelectedTab()->getName(), "Btn_LOG");

    // The scanner information page needs the scanner list for its
    // connection news; without it the page still opens.
    ReaderInfos* infos = ReaderInfos::getInstance();
    ASSERT_NE(infos, nullptr);
    SceneControl::getInstance()->jumpToLayer(infos);
    // Runs half a second of engine time with the information page open, so the page has to work
    // without the scanner list and not merely be created.
    engine::Director::getInstance()->advance(0.5f);
    SceneControl::getInstance()->jumpBack();
    EXPECT_EQ(SceneControl::getInstance()->getCurrectLayer(), shown);
}

}  // namespace
