// The app launched on a file that was damaged after a clean end: the start
// leaves the whole-file check until the first frame is drawn, runs it on a
// connection of its own, and recovers as at open when it finds the damage:
// the notice is shown, and the log page keeps every row it shows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/app_delegate.h"
#include "app/main_scene.h"
#include "engine/application.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/settings_store.h"
#include "engine/touch.h"
#include "engine/widgets/button.h"
#include "engine/widgets/text.h"
#include "pages/log/log_layer.h"
#include "pages/log/stored_log.h"
#include "pages/memory/download_progress.h"
#include "protocol/ble_receiver.h"
#include "sim/simulated_radio.h"
#include "views/my_scroll_view.h"
#include "views/warnning_view.h"

namespace {

constexpr std::size_t kRecordsStored = 1500;
constexpr float kFrame = 1.0f / 30.0f;

std::string dataDir;
std::unique_ptr<sim::SimulatedRadio> radio;
bool launched = false;
std::vector<unsigned char> storedLog;

std::vector<unsigned char> records(std::size_t count) {
    std::vector<unsigned char> bytes(count * sizeof(TagData));
    for (std::size_t i = 0; i < count; ++i) {
        TagData tag;
        tag.tagType = 1;
        tag.year = 24;
        tag.month = 5;
        tag.day = 17;
        tag.numberLength = 6;
        tag.number[5] = static_cast<unsigned char>(i);
        tag.recordNumber = static_cast<int>(i + 1);
        // As the page numbered it when the tag arrived.
        tag.rowNumber = static_cast<int>(i + 1);
        std::memcpy(bytes.data() + i * sizeof(TagData), &tag, sizeof(TagData));
    }
    return bytes;
}

std::string quickCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        verdict = "cannot run";
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW) {
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        }
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    return verdict;
}

// A store in German with a log of 1500 tags and a table of notes beside it
// (the notes last, so they end the file), closed cleanly; then garbage over
// the file's last page, as a failing flash chip might leave it. The log
// reads whole; only the whole-file check sees the damage.
void damageAfterACleanEnd(const std::string& path) {
    {
        engine::SettingsStore store(path);
        storedLog = records(kRecordsStored);
        ASSERT_TRUE(store.setIntegerForKey("Language_type", 3));
        ASSERT_TRUE(store.setDataForKey(stored_log::kKey, storedLog.data(), storedLog.size()));
    }
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE field_notes(id INTEGER PRIMARY KEY, note TEXT);"
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < 400) INSERT INTO field_notes SELECT i, "
                               "printf('%0200d', i) FROM n;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    // The clean end of that run.
    {
        engine::SettingsStore store(path);
        ASSERT_TRUE(store.isOpen());
    }
    ASSERT_TRUE(std::filesystem::exists(path + ".closed"));
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    ASSERT_FALSE(error);
    const std::string garbage(4096, '\xA5');
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, garbage.data(), garbage.size(), static_cast<off_t>(size - 4096)),
              static_cast<ssize_t>(garbage.size()));
    ::close(fd);
    ASSERT_NE(quickCheck(path), "ok");
}

// Zeroes the page of the file that holds record `index` of the log (while
// the app runs: its own connection already read the log).
void zeroThePageOfRecord(const std::string& path, std::size_t index) {
    std::vector<char> file;
    {
        std::ifstream in(path, std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const char* image = reinterpret_cast<const char*>(storedLog.data()) + index * sizeof(TagData);
    const auto found = std::search(file.begin(), file.end(), image, image + sizeof(TagData));
    ASSERT_NE(found, file.end());
    const auto page = static_cast<off_t>(found - file.begin()) / 4096 * 4096;
    const std::string zeros(4096, '\0');
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, zeros.data(), zeros.size(), page), 4096);
    ::close(fd);
}

class CleanEndThenDamage : public ::testing::Environment {
  public:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "vantrel-owed-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dataDir = pattern + "/";
        damageAfterACleanEnd(dataDir + "settings.db");

        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setSearchPaths({VANTREL_RESOURCE_DIR});
        files->setWritablePath(dataDir);
        engine::SettingsStore::resetInstance();
        engine::Director::getInstance()->setFrameSize(engine::Size{720, 1280});
        radio = std::make_unique<sim::SimulatedRadio>();
        vantrelAppEntry();
        launched = engine::Application::getInstance()->onLaunch();
    }
    void TearDown() override {
        engine::Director::getInstance()->tick(0);
        radio.reset();
        engine::SettingsStore::resetInstance();
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
    }
};

::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new CleanEndThenDamage());

engine::Node* notice() {
    return MainScene::getInstance()->getChildByName(WarnningView::kName);
}

TEST(OwedStoreCheck, FindsDamageAfterTheFirstFrameAndKeepsEveryRowShown) {
    ASSERT_TRUE(launched);
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    LOGLayer* log = LOGLayer::getInstance();
    ASSERT_NE(log, nullptr);

    // The start did not read the whole file for the check: the log shows.
    EXPECT_TRUE(store->isCheckOwed());
    EXPECT_FALSE(store->getLastRecovery().happened);
    EXPECT_EQ(notice(), nullptr);
    EXPECT_FALSE(log->isStoredLogUnreadable());
    EXPECT_EQ(log->getList()->getTagItemCount(), kRecordsStored);

    // The first frame; the check starts after it. Meanwhile the failing
    // flash takes a page of the log too, after the page read it.
    engine::Director::getInstance()->tick(kFrame);
    EXPECT_EQ(notice(), nullptr);
    zeroThePageOfRecord(dataDir + "settings.db", 800);
    engine::Director::getInstance()->advance(0.2f, kFrame);

    // The check ran beside the app; its verdict is taken on the app's side.
    store->finishOwedCheck();
    EXPECT_FALSE(store->isCheckOwed());
    const engine::StoreRecovery& report = store->getLastRecovery();
    ASSERT_TRUE(report.happened);
    ASSERT_EQ(report.records.count(stored_log::kKey), 1u);
    EXPECT_LT(report.records.at(stored_log::kKey).kept, kRecordsStored)
        << "the salvage lost the records of the zeroed page";
    ASSERT_FALSE(report.setAside.empty());
    EXPECT_TRUE(std::filesystem::exists(report.setAside.front()));
    engine::Director::getInstance()->tick(kFrame);

    // Told once, in the stored language, with every tag the page shows
    // kept: the page stored its rows over what the salvage kept.
    auto* dialog = dynamic_cast<WarnningView*>(notice());
    ASSERT_NE(dialog, nullptr);
    auto* info = dialog->childNamed<engine::Text>("Text_2");
    ASSERT_NE(info, nullptr);
    EXPECT_NE(info->getString().find("Behaltene Transponder: " +
                                     download_progress::groupedNumber(kRecordsStored)),
              std::string::npos)
        << info->getString();
    EXPECT_EQ(store->getDataForKey(stored_log::kKey), storedLog);
    EXPECT_EQ(log->getList()->getTagItemCount(), kRecordsStored);
    EXPECT_FALSE(log->isStoredLogUnreadable());
    EXPECT_EQ(store->getIntegerForKey("Language_type"), 3);
    EXPECT_EQ(store->recoveryCount(), 1u);

    // The rebuilt file is sound, and the app writes on.
    engine::Director::getInstance()->advance(0.5f, kFrame);
    EXPECT_EQ(store->recoveryCount(), 1u);
    EXPECT_EQ(quickCheck(dataDir + "settings.db"), "ok");
    const std::vector<unsigned char> one = records(1);
    ASSERT_TRUE(store->appendDataForKey(stored_log::kKey, one.data(), one.size()));
}

// Then the file is deleted under the running app: the next tag's write
// notices, the file is written again from what the store reads, and the
// user is told that nothing was lost.
TEST(OwedStoreCheck, AFileDeletedUnderTheAppIsWrittenAgainAndTold) {
    ASSERT_TRUE(launched);
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    if (auto* open = dynamic_cast<WarnningView*>(notice())) {
        auto* ok = open->childNamed<engine::Button>("Btn_Cancel");
        ASSERT_NE(ok, nullptr);
        ASSERT_TRUE(engine::TouchDispatcher::getInstance()->clickWidget(ok));
        engine::Director::getInstance()->tick(kFrame);
    }
    ASSERT_EQ(notice(), nullptr);
    const std::size_t before = store->getDataSizeForKey(stored_log::kKey);
    ASSERT_TRUE(std::filesystem::remove(dataDir + "settings.db"));

    TagData live;
    live.tagType = 1;
    live.year = 24;
    live.month = 6;
    live.day = 2;
    live.numberLength = 6;
    live.number[5] = 0x42;
    const BLEReceiver::TagDatBack liveTag = BLEReceiver::getInstance()->getTagDatBack();
    ASSERT_TRUE(liveTag);
    liveTag("SIM", live);
    engine::Director::getInstance()->tick(kFrame);

    auto* dialog = dynamic_cast<WarnningView*>(notice());
    ASSERT_NE(dialog, nullptr);
    auto* title = dialog->childNamed<engine::Text>("Text_tITLE");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "Datendatei neu geschrieben");
    EXPECT_TRUE(store->getLastRecovery().fileGone);
    ASSERT_TRUE(std::filesystem::exists(dataDir + "settings.db"));
    // The live tag is stored, after the rows the page holds.
    const std::vector<TagData> stored = stored_log::readAll();
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.back().number[5], 0x42);
    EXPECT_GE(stored.size() * sizeof(TagData), before);
    // A second store on the path (the next start) reads the same.
    engine::SettingsStore next(dataDir + "settings.db");
    EXPECT_EQ(next.getDataForKey(stored_log::kKey), store->getDataForKey(stored_log::kKey));
    EXPECT_EQ(next.getIntegerForKey("Language_type"), 3);
}

}  // namespace
