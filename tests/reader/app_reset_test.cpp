// One launched app serves every test of a binary, so what a test leaves in
// the singletons must be gone after the reset the fixture calls.
#include <gtest/gtest.h>

#include "app/app_reset.h"
#include "engine/director.h"
#include "pages_support/app_fixture.h"

namespace {

using pages_test::AppTest;

class AppReset : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        startApp();
        addScanner("U-1", "Barn Scanner");
    }

    static MainScene* scene() { return mainScene(); }
    static bool scheduled(const char* key, const void* target) {
        return engine::Director::getInstance()->getScheduler()->isScheduled(key, target);
    }
};

TEST_F(AppReset, PutsEverySingletonBackAsAtLaunch) {
    connect("U-1");
    run(3.0f);
    ScannerInfo* record = BLEReceiver::getInstance()->getScanner("U-1");
    record->lastTagNumber = 42;

    // A page mid-way: a scan window open, a set-reply awaited, a dialog
    // shown, a request on the air, the app in the background.
    selectTab("Btn_Reader");
    ReaderLayer* readers = ReaderLayer::getInstance();
    readers->isUpdating = false;
    readers->updateDevice();
    ReaderInfos* infos = ReaderInfos::getInstance();
    infos->showWaiting({});
    infos->isLoading = true;  // as during the memory page's download
    ReaderLayer::disconnectWarnning();
    BLESender* sender = BLESender::getInstance();
    sender->sendGetBatteryLevel("U-1");
    BLEReceiver::getInstance()->setSetBack([](bool) {});
    PublicRef::backGround() = true;
    ASSERT_TRUE(scheduled(BLESender::kTimeOutKey, sender));
    ASSERT_TRUE(scheduled(ReaderInfos::kStopLoadingKey, infos));
    ASSERT_TRUE(scene()->isWaiting);

    resetAppSingletons();

    for (engine::Node* child : scene()->getChildren()) {
        EXPECT_NE(child->getLocalZOrder(), MainScene::kDialogZOrder) << child->getName();
    }
    EXPECT_FALSE(scene()->isWaiting);
    EXPECT_EQ(scene()->getSelectedTab()->getName(), "Btn_LOG");
    EXPECT_FALSE(readers->isUpdating);
    EXPECT_FALSE(readers->isSpinning);
    EXPECT_FALSE(readers->isConnected);
    EXPECT_TRUE(readers->deviceList->getChildren().empty());
    EXPECT_FALSE(scheduled(ReaderLayer::kScanTimerKey, readers));
    EXPECT_FALSE(infos->isLoading);
    EXPECT_FALSE(infos->hasRequestedInfos);
    EXPECT_FALSE(scheduled(ReaderInfos::kStopLoadingKey, infos));

    BLEHandler* handler = BLEHandler::getInstance();
    EXPECT_TRUE(handler->devices.empty());
    EXPECT_TRUE(handler->currentDevice.uuid.empty());
    EXPECT_TRUE(handler->receiveInfos.empty());
    EXPECT_FALSE(scheduled(BLEHandler::kConnectedTimerKey, handler));
    EXPECT_TRUE(ZetBlueTooth::getInstance()->connectedDevices.empty());
    EXPECT_TRUE(ZetBlueTooth::getInstance()->scannedDevices.empty());
    EXPECT_FALSE(ZetBlueTooth::getInstance()->isScanning);
    EXPECT_TRUE(sender->getForegroundQueue().requests.empty());
    EXPECT_TRUE(sender->getBackgroundQueue().requests.empty());
    EXPECT_FALSE(scheduled(BLESender::kTimeOutKey, sender));
    EXPECT_FALSE(BLEReceiver::getInstance()->getSetBack());
    // The same record, back to its defaults.
    EXPECT_EQ(BLEReceiver::getInstance()->getScanner("U-1"), record);
    EXPECT_EQ(record->lastTagNumber, 0);
    EXPECT_FALSE(record->isConnected);
    EXPECT_FALSE(PublicRef::backGround());
}

}  // namespace
