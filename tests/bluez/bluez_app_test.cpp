#include <gtest/gtest.h>

#include <cstring>

#include "app/main_scene.h"
#include "bluez/support/bluez_app.h"
#include "desktop/app/desktop_session.h"
#include "engine/settings_store.h"
#include "engine/touch.h"
#include "engine/widgets/button.h"
#include "link/ble_handler.h"
#include "pages/log/log_layer.h"
#include "pages/memory/memory_scene.h"
#include "protocol/tag_data.h"

namespace {

using bluez_test::BluezApp;

bool connected(const std::string& address) {
    return BLEHandler::getInstance()->getConnectedUUID() == address;
}

bool downloading() {
    return MemoryScene::getInstance()->isDownloading;
}

// The whole app over D-Bus: found, connected from its row, a live tag read
// by the scanner into the log and the store.
class LiveTag : public BluezApp {};

TEST_F(LiveTag, FromTheScannerThroughNotificationsIntoTheLogAndTheStore) {
    ASSERT_NO_FATAL_FAILURE(connectByClicks(kBarn));
    // The memory page downloads on every connection; let it end first.
    ASSERT_TRUE(runUntil([] { return !downloading(); }, 60));
    const std::size_t before = storedTags();
    const int nextRow = LOGLayer::getInstance()->getNextRowNumber();
    ASSERT_TRUE(mock.readTag(kBarn));
    ASSERT_TRUE(runUntil([&] { return storedTags() == before + 1; }, 10));
    EXPECT_EQ(LOGLayer::getInstance()->getNextRowNumber(), nextRow + 1);
    const std::vector<unsigned char> log =
        engine::SettingsStore::getInstance()->getDataForKey("Reader_tag_data");
    ASSERT_GE(log.size(), sizeof(TagData));
    TagData tag{};
    std::memcpy(&tag, log.data() + log.size() - sizeof(TagData), sizeof(TagData));
    // Stamped with the (simulated) phone position, as on the phone.
    EXPECT_NE(tag.latitude, 0.0);
    EXPECT_GT(tag.numberLength, 0);
    EXPECT_TRUE(told.empty() || !toldSomething("Bluetooth:")) << told.front();
}

class Download500 : public BluezApp {
  protected:
    void prepare(bluez_test::MockBluezProcess::Options& options) override { options.records = 500; }
};

TEST_F(Download500, AllRecordsArriveOverDBus) {
    ASSERT_NO_FATAL_FAILURE(connectByClicks(kBarn));
    ASSERT_TRUE(runUntil([] { return downloading(); }, 5));
    ASSERT_TRUE(runUntil([] { return !downloading(); }, 120));
    EXPECT_EQ(downloadedRows(), 500);
    EXPECT_TRUE(connected(kBarn)) << "connected: \""
                                  << BLEHandler::getInstance()->getConnectedUUID() << "\"\n"
                                  << toldLines();
}

TEST_F(Download500, TheScannerVanishingMidwayEndsInTheLinkDroppedOutcome) {
    ASSERT_NO_FATAL_FAILURE(connectByClicks(kBarn));
    ASSERT_TRUE(runUntil([&] { return downloading() && downloadedRows() >= 80; }, 60))
        << "rows " << downloadedRows() << (downloading() ? ", downloading" : "") << "\n"
        << toldLines();
    ASSERT_TRUE(mock.dropDevice(kBarn));
    ASSERT_TRUE(runUntil([&] { return !connected(kBarn) && dialogShown("ConnectStateNo"); }, 10))
        << "rows " << downloadedRows();
    EXPECT_LT(downloadedRows(), 500);
    EXPECT_FALSE(downloading());
    // The app goes on: the other scanners are still found.
    ASSERT_TRUE(runUntil(
        [] {
            for (const BLEInfo& info : BLEHandler::getInstance()->devices) {
                if (info.uuid == "D4:36:39:8A:5C:17")
                    return true;
            }
            return false;
        },
        20));
}

class AdapterOff : public BluezApp {};

TEST_F(AdapterOff, DropsTheLinkEmptiesTheListAndScansAgainWhenOn) {
    ASSERT_NO_FATAL_FAILURE(connectByClicks(kBarn));
    ASSERT_TRUE(mock.setPowered(false));
    ASSERT_TRUE(runUntil([] { return BLEHandler::getInstance()->getConnectedUUID().empty(); }, 10));
    run(0.5f);
    EXPECT_TRUE(BLEHandler::getInstance()->devices.empty());
    EXPECT_TRUE(toldSomething("switched off"));
    ASSERT_TRUE(mock.setPowered(true));
    // Remembered as the scanner used last, it is connected again by itself.
    EXPECT_TRUE(runUntil([] { return connected(kBarn); }, 20));
}

class BusGone : public BluezApp {};

TEST_F(BusGone, IsSaidAndTheAppKeepsRunning) {
    ASSERT_NO_FATAL_FAILURE(connectByClicks(kBarn));
    ASSERT_TRUE(runUntil([] { return !downloading(); }, 60));
    mock.kill();
    bus.stop();
    ASSERT_TRUE(runUntil([] { return BLEHandler::getInstance()->getConnectedUUID().empty(); }, 10));
    EXPECT_TRUE(toldSomething("Lost the D-Bus connection") || toldSomething("BlueZ left the bus"));
    // Pages still answer: the warning of the lost link acknowledged (the tab
    // bar takes no tap under it), a few tab clicks and seconds later all is
    // well.
    for (const char* name : {"warnningScene", "WARNNING_action"}) {
        while (engine::Node* dialog = MainScene::getInstance()->getChildByName(name)) {
            auto* ok = dialog->childNamed<engine::Button>("Btn_Cancel");
            ASSERT_NE(ok, nullptr);
            ASSERT_TRUE(engine::TouchDispatcher::getInstance()->clickWidget(ok));
        }
    }
    run(0.1f);
    for (const char* tab : {"Btn_Memory", "Btn_Settings", "Btn_LOG"}) {
        ASSERT_TRUE(clickTab(tab)) << tab;
        run(1.0f);
        ASSERT_NE(MainScene::getInstance()->getSelectedTab(), nullptr);
        EXPECT_EQ(MainScene::getInstance()->getSelectedTab()->getName(), tab);
    }
}

}  // namespace
