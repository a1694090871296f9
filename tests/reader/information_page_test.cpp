// The scanner information page against a simulated scanner: the read of
// twelve requests, what every row shows, and the cases in which it sends
// nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/widgets/scroll_view.h"
#include "engine/widgets/text.h"
#include "pages/memory/memory_scene.h"
#include "pages/reader/reader_infos.h"
#include "pages_support/app_fixture.h"
#include "views/items_node.h"

namespace {

using pages_test::AppTest;
using sim::Fault;

class InformationPage : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        startApp();
        page = ReaderInfos::getInstance();
        ASSERT_NE(page, nullptr);
        scanner = &addScanner("U-1", "Barn Scanner");
    }

    // Connects and lets the memory page's download and its first read of
    // the scanner end, so that what follows starts from a quiet link.
    void connectQuietly() {
        connect("U-1");
        run(3.0f);
        page->getDeviceInfos();
        run(1.0f);
        ASSERT_FALSE(page->isLoading);
        scanner->clearRequests();
    }

    // The Settings tab's "scannerSetting" row.
    void openPage() {
        selectTab("Btn_Settings");
        engine::Node* list = currentPage()->getChildByName("ScrollView_1");
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(click(list->getChildByName("scannerSetting")->getChildByName("Btn")));
        ASSERT_EQ(currentPage(), page);
    }

    std::vector<int> requestCodes() const {
        std::vector<int> codes;
        for (const auto& frame : scanner->requests()) {
            codes.push_back(frame.size() > 2 ? frame[2] : -1);
        }
        return codes;
    }

    engine::Node* row(const char* name) const { return page->infoList->getChildByName(name); }
    std::string value(const char* name) const {
        auto* label = row(name)->childNamed<engine::Text>("text");
        return label != nullptr ? label->getString() : "<no label>";
    }
    // The caption: the first label left of the row's origin.
    std::string caption(const char* name) const {
        for (engine::Node* child : row(name)->getChildren()) {
            if (child->isTextLabel() && child->getPositionX() < 0) {
                return static_cast<engine::Text*>(child)->getString();
            }
        }
        return "<no caption>";
    }
    bool toggleOn(const char* name) const {
        return row(name)->childNamed<engine::Widget>("Btn")->isBright();
    }
    bool turning() const {
        return page->getChildByName("Top")
                   ->getChildByName("btnUpdate")
                   ->getNumberOfRunningActions() > 0;
    }

    ReaderInfos* page = nullptr;
    sim::SimulatedScanner* scanner = nullptr;
};

TEST_F(InformationPage, ReadsTheScannerWithTwelveRequestsAndFillsEveryRow) {
    connectQuietly();
    openPage();
    EXPECT_TRUE(page->isLoading);
    EXPECT_TRUE(page->hasRequestedInfos);
    EXPECT_TRUE(turning());
    run(1.0f);

    EXPECT_EQ(requestCodes(), (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_FALSE(page->isLoading);
    EXPECT_FALSE(turning());

    const ScannerInfo& record = *BLEReceiver::getInstance()->getScanner("U-1");
    struct Row {
        const char* name;
        std::string caption;
        std::string value;
    };
    const Row expected[] = {
        {"State", text("BTStatuse"), text("ConnectStateYes")},
        {"Battery", text("BatteryLevel"), "87%"},
        {"Address", text("BLEAddress"), record.btAddress},
        {"PIN", text("PINCODE"), record.pinCode},
        {"Name", text("DeviceName"), "Barn Scanner"},
        {"Time", text("SYNTime"), record.dateTime},
        {"AutoOff", text("AutoShutOff"), "60s"},
        {"Temperature", text("TemperatureUnit_C"), "°C"},
        {"LastNumber", text("HardwareVersion"), std::to_string(record.lastTagNumber)},
        {"SystermVersion", text("SystermVersion"), "1.23"},
        {"BuildNumber", text("BuildNumber"), "2.05"},
        {"MainBoard", text("MainBoard"), "3.00"},
        {"RFBoard", text("RFBoard"), "1.10"},
    };
    for (const Row& r : expected) {
        EXPECT_EQ(caption(r.name), r.caption) << r.name;
        EXPECT_EQ(value(r.name), r.value) << r.name;
    }
    EXPECT_EQ(record.dateTime.substr(0, 9), "24/05/17\n");
    EXPECT_EQ(record.pinCode.size(), 6U);
    EXPECT_EQ(record.btAddress.size(), 12U);
    EXPECT_EQ(caption("Sound"), text("SoundEnable"));
    EXPECT_TRUE(toggleOn("Sound"));
    EXPECT_EQ(caption("WriteEnable"), text("WriteEnable"));
    EXPECT_TRUE(toggleOn("WriteEnable"));
    for (const char* name : {"Time", "AutoOff", "Temperature"}) {
        EXPECT_FALSE(row(name)->getChildByName("BoardA_1")->isVisible()) << name;
    }
}

TEST_F(InformationPage, RowsFollowTheRecord) {
    struct Case {
        bool btStatus;
        int batteryLevel;
        int temperatureUnit;
        std::string state;
        std::string battery;
        std::string unit;
        std::string unitCaption;
    };
    const Case cases[] = {
        {false, 55, 0, text("ConnectStateNo"), "", "°C", text("TemperatureUnit_C")},
        {true, 55, 1, text("ConnectStateYes"), "55%", "°F", text("TemperatureUnit_F")},
        {true, 0, -1, text("ConnectStateYes"), "0%", "°C", text("TemperatureUnit_C")},
        {true, 100, 2, text("ConnectStateYes"), "100%", "°C", text("TemperatureUnit_C")},
    };
    for (const Case& c : cases) {
        ScannerInfo info;
        info.btStatus = c.btStatus;
        info.batteryLevel = c.batteryLevel;
        info.temperatureUnit = c.temperatureUnit;
        info.soundEnable = c.btStatus;
        info.writeEnable = !c.btStatus;
        info.autoOffTime = 7;
        info.lastTagNumber = 1234;
        page->initWithScannerInfo(info);
        EXPECT_EQ(value("State"), c.state);
        EXPECT_EQ(value("Battery"), c.battery) << c.batteryLevel;
        EXPECT_EQ(value("Temperature"), c.unit) << c.temperatureUnit;
        EXPECT_EQ(caption("Temperature"), c.unitCaption) << c.temperatureUnit;
        EXPECT_EQ(value("AutoOff"), "7s");
        EXPECT_EQ(value("LastNumber"), "1234");
        EXPECT_EQ(toggleOn("Sound"), c.btStatus);
        EXPECT_EQ(caption("Sound"), text(c.btStatus ? "SoundEnable" : "SoundDisable"));
        EXPECT_EQ(toggleOn("WriteEnable"), !c.btStatus);
        EXPECT_EQ(caption("WriteEnable"), text(c.btStatus ? "WriteDisable" : "WriteEnable"));
    }
}

TEST_F(InformationPage, WithoutAScannerItShowsAnEmptyRecordAndTheDialogAndSendsNothing) {
    openPage();
    run(1.0f);
    EXPECT_TRUE(scanner->requests().empty());
    EXPECT_EQ(BLESender::getInstance()->getQueueMode(), BLESender::QueueMode::Idle);
    EXPECT_FALSE(page->isLoading);
    EXPECT_EQ(childrenNamed("warnningScene").size(), 1U);
    EXPECT_EQ(value("Name"), "");
    EXPECT_EQ(value("Battery"), "");
    EXPECT_EQ(value("State"), text("ConnectStateNo"));
}

TEST_F(InformationPage, WhileTheMemoryPageDownloadsItSendsNothing) {
    // 400 stored records come in 50 blocks, one round trip after another.
    scanner->fillMemory(400);
    scanner->setLinkDelay(0.05f);
    connect("U-1");
    ASSERT_TRUE(MemoryScene::getInstance()->isDownloading);
    scanner->clearRequests();
    openPage();
    run(0.5f);
    ASSERT_TRUE(MemoryScene::getInstance()->isDownloading);
    ASSERT_FALSE(scanner->requests().empty());
    for (const int code : requestCodes()) {
        EXPECT_EQ(code, 0x41) << "only blocks of stored records go out";
    }
    // The record the app holds is shown.
    const ScannerInfo& record = *BLEReceiver::getInstance()->getScanner("U-1");
    EXPECT_EQ(value("State"), text(record.btStatus ? "ConnectStateYes" : "ConnectStateNo"));
    EXPECT_EQ(value("AutoOff"), std::to_string(record.autoOffTime) + "s");
}

TEST_F(InformationPage, TheRefreshButtonDuringAReadSendsNothingMore) {
    connectQuietly();
    scanner->setLinkDelay(0.2f);
    openPage();
    run(0.5f);
    ASSERT_TRUE(page->isLoading);
    ASSERT_TRUE(click(page->getChildByName("Top")->getChildByName("btnUpdate")));
    run(5.0f);
    EXPECT_EQ(requestCodes().size(), 12U);
    EXPECT_FALSE(page->isLoading);

    // Once the read is over the button reads again.
    ASSERT_TRUE(click(page->getChildByName("Top")->getChildByName("btnUpdate")));
    run(5.0f);
    EXPECT_EQ(requestCodes().size(), 24U);
}

TEST_F(InformationPage, AFailedRequestFreesTheLockButTheButtonTurnsOn) {
    connectQuietly();
    scanner->failNext(13, Fault::dropReply());
    openPage();
    run(1.0f);
    EXPECT_TRUE(page->isLoading);
    run(10.0f);
    EXPECT_FALSE(page->isLoading);
    EXPECT_TRUE(turning());
    EXPECT_EQ(value("Name"), "Barn Scanner");
}

TEST_F(InformationPage, TheLastReplyEndsTheReadEvenIfAnEarlierOneIsMissing) {
    connectQuietly();
    scanner->failNext(3, Fault::dropReply());
    BLEReceiver::getInstance()->getScanner("U-1")->btAddress.clear();
    openPage();
    run(12.0f);
    EXPECT_EQ(requestCodes().size(), 12U);
    EXPECT_FALSE(page->isLoading);
    EXPECT_FALSE(turning());
    EXPECT_EQ(value("Address"), "");
    EXPECT_EQ(value("PIN"), BLEReceiver::getInstance()->getScanner("U-1")->pinCode);
}

}  // namespace
