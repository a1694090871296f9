// Damage met by a read after start-up is recovered at once, as damage found
// at open is: a long log whose older rows are read after the first frame
// meets a stored piece that does not match its checksum; the store rebuilds
// its file, the notice is shown, and the log page shows the rebuilt log in
// the same start, with a tag that arrived meanwhile kept.
#include <gtest/gtest.h>
#include <stdlib.h>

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
#include "engine/widgets/text.h"
#include "pages/log/log_layer.h"
#include "pages/log/stored_log.h"
#include "pages/memory/download_progress.h"
#include "protocol/ble_receiver.h"
#include "sim/simulated_radio.h"
#include "views/my_scroll_view.h"
#include "views/warnning_view.h"

namespace {

// More than the page reads whole at start-up: its older rows follow.
constexpr int kRecordsStored = 5000;
constexpr int kFlippedRecord = 1000;
constexpr float kFrame = 1.0f / 30.0f;

std::string dataDir;
std::unique_ptr<sim::SimulatedRadio> radio;
bool launched = false;

TagData storedTag(int number) {
    TagData tag;
    tag.tagType = 1;
    tag.year = 24;
    tag.month = 5;
    tag.day = 17;
    tag.numberLength = 6;
    tag.number[3] = 0x5A;
    tag.number[4] = static_cast<unsigned char>(number >> 8);
    tag.number[5] = static_cast<unsigned char>(number);
    tag.temperature = 999.0f;
    tag.recordNumber = number;
    return tag;
}

// The log written by a run that ended cleanly, then one bit of record 1000
// flipped in the file (its tag number): the file is a sound database, only
// the piece's checksum tells.
void flipABitAfterACleanEnd(const std::string& path) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(kRecordsStored) * sizeof(TagData));
    for (int n = 1; n <= kRecordsStored; ++n) {
        const TagData tag = storedTag(n);
        std::memcpy(bytes.data() + static_cast<std::size_t>(n - 1) * sizeof(TagData), &tag,
                    sizeof(TagData));
    }
    {
        engine::SettingsStore store(path);
        ASSERT_TRUE(store.setDataForKey(stored_log::kKey, bytes.data(), bytes.size()));
    }
    std::vector<char> file;
    {
        std::ifstream in(path, std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const TagData target = storedTag(kFlippedRecord);
    const char* image = reinterpret_cast<const char*>(&target);
    const auto found = std::search(file.begin(), file.end(), image, image + sizeof(TagData));
    ASSERT_NE(found, file.end());
    const auto at = static_cast<std::size_t>(found - file.begin()) + offsetof(TagData, number) + 3;
    file[at] = static_cast<char>(file[at] ^ 0x01);
    std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(at));
    out.put(file[at]);
}

class FlippedBitLaunch : public ::testing::Environment {
  public:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "vantrel-reread-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dataDir = pattern + "/";
        flipABitAfterACleanEnd(dataDir + "settings.db");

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
    ::testing::AddGlobalTestEnvironment(new FlippedBitLaunch());

engine::Node* notice() {
    return MainScene::getInstance()->getChildByName(WarnningView::kName);
}

TEST(ReadDamageAfterStart, TheLogPageShowsTheRebuiltLogInTheSameStart) {
    ASSERT_TRUE(launched);
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    LOGLayer* log = LOGLayer::getInstance();
    ASSERT_NE(log, nullptr);
    ASSERT_TRUE(log->isLoadingOlderRows());
    EXPECT_EQ(notice(), nullptr);

    // A live tag: the page first reads the older rows, meets the damage
    // (the store rebuilds its file at once), then shows and stores the tag.
    TagData live = storedTag(kRecordsStored + 1);
    live.number[3] = 0x77;
    const BLEReceiver::TagDatBack liveTag = BLEReceiver::getInstance()->getTagDatBack();
    ASSERT_TRUE(liveTag);
    liveTag("SIM", live);
    EXPECT_EQ(store->recoveryCount(), 1u);
    EXPECT_TRUE(log->isStoredLogUnreadable());

    // On the next frame the page takes the rebuilt log and the notice shows.
    engine::Director::getInstance()->tick(kFrame);
    EXPECT_FALSE(log->isStoredLogUnreadable());
    ASSERT_NE(notice(), nullptr);
    const engine::StoreRecovery& report = store->getLastRecovery();
    ASSERT_EQ(report.records.count(stored_log::kKey), 1u);
    const std::size_t kept = report.records.at(stored_log::kKey).kept;
    // The flipped record still passes the tag rules, so it is kept.
    EXPECT_EQ(kept, static_cast<std::size_t>(kRecordsStored));
    auto* info = notice()->childNamed<engine::Text>("Text_2");
    ASSERT_NE(info, nullptr);
    EXPECT_NE(
        info->getString().find(download_progress::groupedNumber(static_cast<long long>(kept))),
        std::string::npos)
        << info->getString();

    // Every kept record and the live tag, in stored order, numbered on.
    const std::vector<TagData> stored = stored_log::readAll(1);
    ASSERT_EQ(stored.size(), kept + 1);
    EXPECT_EQ(stored.back().recordNumber, kRecordsStored + 1);
    EXPECT_EQ(stored.back().number[3], 0x77);
    const auto& rows = log->getList()->getTagItems();
    ASSERT_EQ(rows.size(), stored.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].tag.recordNumber, stored[i].recordNumber) << i;
        ASSERT_EQ(rows[i].tag.rowNumber, static_cast<int>(i + 1)) << i;
    }
    EXPECT_EQ(log->getNextRowNumber(), static_cast<int>(stored.size() + 1));

    // Told once.
    engine::Director::getInstance()->advance(0.5f, kFrame);
    EXPECT_EQ(store->recoveryCount(), 1u);
}

}  // namespace
