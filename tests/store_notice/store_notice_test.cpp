// The app launched on a settings file that was damaged while it was away:
// the store is rebuilt, and the main scene tells the user once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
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
#include "pages/memory/csv_export.h"
#include "pages/memory/download_progress.h"
#include "protocol/tag_data.h"
#include "sim/simulated_radio.h"
#include "views/warnning_view.h"

namespace {

constexpr std::size_t kRecordsStored = 1500;
// The records wholly inside the log's first 64 KiB, which the damage spares;
// salvage record by record keeps more.
constexpr std::size_t kRecordsInFirstChunk = 546;

std::string dataDir;
std::unique_ptr<sim::SimulatedRadio> radio;
bool launched = false;

std::vector<unsigned char> records(std::size_t count) {
    std::vector<unsigned char> bytes(count * sizeof(TagData));
    for (std::size_t i = 0; i < count; ++i) {
        TagData tag;
        tag.tagType = 1;
        tag.year = 24;
        tag.month = 5;
        tag.day = 17;
        tag.numberLength = 6;
        tag.recordNumber = static_cast<int>(i + 1);
        std::memcpy(bytes.data() + i * sizeof(TagData), &tag, sizeof(TagData));
    }
    return bytes;
}

// A store in German with a log of 1500 tags, then 4 KiB of garbage over the
// middle of its file, as a failing flash chip might leave it, and the run
// that wrote it did not end cleanly (killed: no clean-end mark), so the
// start checks the whole file at open.
void damageStoreBeforeLaunch(const std::string& path) {
    {
        engine::SettingsStore store(path);
        const std::vector<unsigned char> log = records(kRecordsStored);
        ASSERT_TRUE(store.setIntegerForKey("Language_type", 3));
        ASSERT_TRUE(store.setDataForKey(csv_export::kStoredLogKey, log.data(), log.size()));
    }
    ASSERT_TRUE(std::filesystem::remove(path + ".closed"));
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    ASSERT_FALSE(error);
    const std::string garbage(4096, '\xA5');
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(
        ::pwrite(fd, garbage.data(), garbage.size(), static_cast<off_t>(size / 2 / 4096 * 4096)),
        static_cast<ssize_t>(garbage.size()));
    ::close(fd);
}

class DamagedStoreLaunch : public ::testing::Environment {
  public:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "vantrel-notice-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dataDir = pattern + "/";
        damageStoreBeforeLaunch(dataDir + "settings.db");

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
    ::testing::AddGlobalTestEnvironment(new DamagedStoreLaunch());

std::string labelText(engine::Node* parent, const char* name) {
    auto* label = parent->childNamed<engine::Text>(name);
    return label != nullptr ? label->getString() : "<missing>";
}

TEST(DamagedStoreNotice, ShownOnceAtStartUpInTheStoredLanguage) {
    ASSERT_TRUE(launched);
    // After an unclean end the open checked the whole file: nothing owed,
    // and the damage was found by that check, not by a read.
    EXPECT_FALSE(engine::SettingsStore::getInstance()->isCheckOwed());
    EXPECT_NE(
        engine::SettingsStore::getInstance()->getLastRecovery().problem.find("in database main"),
        std::string::npos)
        << engine::SettingsStore::getInstance()->getLastRecovery().problem;
    MainScene* scene = MainScene::getInstance();
    auto* dialog = scene->childNamed<WarnningView>(WarnningView::kName);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getLocalZOrder(), MainScene::kDialogZOrder);
    // The language survived the damage, so the notice is in German.
    EXPECT_EQ(labelText(dialog, "Text_tITLE"), "Daten beschädigt");
    const engine::StoreRecovery& report = engine::SettingsStore::getInstance()->getLastRecovery();
    ASSERT_EQ(report.records.count(csv_export::kStoredLogKey), 1u);
    const std::size_t kept = report.records.at(csv_export::kStoredLogKey).kept;
    EXPECT_GT(kept, kRecordsInFirstChunk);
    EXPECT_LT(kept, kRecordsStored);
    EXPECT_EQ(labelText(dialog, "Text_2"),
              "Gespeicherte Daten waren beschädigt. Sie wurden beiseitegelegt.\n"
              "Behaltene Transponder: " +
                  download_progress::groupedNumber(static_cast<long long>(kept)));
    EXPECT_TRUE(scene->isWaiting);

    // The damaged file is kept beside the fresh one.
    ASSERT_FALSE(report.setAside.empty());
    EXPECT_TRUE(std::filesystem::exists(report.setAside.front()));
    EXPECT_EQ(engine::SettingsStore::getInstance()->getDataSizeForKey(csv_export::kStoredLogKey),
              kept * sizeof(TagData));

    auto* ok = dialog->childNamed<engine::Button>("Btn_Cancel");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getTitleText(), "OK");
    EXPECT_TRUE(engine::TouchDispatcher::getInstance()->clickWidget(ok));
    engine::Director::getInstance()->tick(0);
    EXPECT_EQ(scene->getChildByName(WarnningView::kName), nullptr);
    EXPECT_FALSE(scene->isWaiting);

    // Going to the background and back shows nothing again.
    engine::Application::getInstance()->onEnterBackground();
    engine::Application::getInstance()->onEnterForeground();
    engine::Director::getInstance()->tick(0);
    EXPECT_EQ(scene->getChildByName(WarnningView::kName), nullptr);
}

// In the background the main file alone is a complete copy: a backup that
// takes only "settings.db", or a phone that loses the WAL, keeps every tag.
TEST(DamagedStoreNotice, GoingToTheBackgroundLeavesTheMainFileComplete) {
    ASSERT_TRUE(launched);
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    const std::vector<unsigned char> more = records(3);
    ASSERT_TRUE(store->appendDataForKey(csv_export::kStoredLogKey, more.data(), more.size()));
    const std::size_t size = store->getDataSizeForKey(csv_export::kStoredLogKey);

    engine::Application::getInstance()->onEnterBackground();
    const std::string copy = dataDir + "backup.db";
    std::filesystem::copy_file(dataDir + "settings.db", copy);
    engine::Application::getInstance()->onEnterForeground();

    engine::SettingsStore backup(copy);
    ASSERT_TRUE(backup.isOpen());
    EXPECT_FALSE(backup.getLastRecovery().happened);
    EXPECT_EQ(backup.getDataSizeForKey(csv_export::kStoredLogKey), size);
    EXPECT_EQ(backup.getDataForKey(csv_export::kStoredLogKey),
              store->getDataForKey(csv_export::kStoredLogKey));
}

}  // namespace
