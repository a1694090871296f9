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
#include "pages/reader/scanner_values.h"
#include "pages_support/app_fixture.h"
#include "views/items_node.h"

namespace {

using pages_test::AppTest;
using sim::Fault;

// Each test starts with the app launched and one simulated scanner in range but not connected. The
// tests decide themselves when to connect, so the page can also be opened without a link.
class InformationPage : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        startApp();
        page = ReaderInfos::getInstance();
        ASSERT_NE(page, nullptr);
        scanner = &addScanner("U-1", "Barn Scanner");
        // Agreeing with the phone, the clock raises no question.
        setScannerClock(*scanner);
    }

    // Connects and lets the memory page's download and its first read of
    // the scanner end, so that what follows starts from a quiet link.
    void connectQuietly() {
        // The download gets 3 s, then a read started directly, without opening the page, gets 1 s.
        // Clearing the requests last makes every later count start from zero.
        connect("U-1");
        run(3.0f);
        page->getDeviceInfos();
        run(1.0f);
        ASSERT_FALSE(page->isLoading);
        scanner->clearRequests();
    }

    // The Settings tab's "scannerSetting" row.
    void openPage() {
        // With a scanner connected and no download running, opening the page already starts a
        // read. Link delays and dropped replies must therefore be set up before this call.
        selectTab("Btn_Settings");
        engine::Node* list = currentPage()->getChildByName("ScrollView_1");
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(click(list->getChildByName("scannerSetting")->getChildByName("Btn")));
        ASSERT_EQ(currentPage(), page);
    }

    std::vector<int> requestCodes() const {
        std::vector<int> codes;
        for (const auto& frame : scanner->requests()) {
            // The third byte of a frame is its request code. A frame too short to have one gives
            // -1, which shows up as a mismatch instead of a read past the end.
            codes.push_back(frame.size() > 2 ? frame[2] : -1);
        }
        return codes;
    }

    // The name must exist in the list, because value, caption and toggleOn use the result without
    // a check.
    engine::Node* row(const char* name) const { return page->infoList->getChildByName(name); }
    std::string value(const char* name) const {
        auto* label = row(name)->childNamed<engine::Text>("text");
        // The placeholder keeps a missing label apart from an empty one, which several tests
        // expect as "".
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
        // Any action running on the refresh button counts as turning.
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

    // Comparing whole vectors checks the order as well as the number. Code 5 is not part of this
    // read; the memory page sends it to ask how many tags are held.
    EXPECT_EQ(requestCodes(), (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_FALSE(page->isLoading);
    EXPECT_FALSE(turning());

    const ScannerInfo& record = *BLEReceiver::getInstance()->getScanner("U-1");
    struct Row {
        const char* name;
        std::string caption;
        std::string value;
    };
    // The address is held as twelve characters without separators and shown in pairs: 001A22334455
    // would read 00:1A:22:33:44:55, the last four pairs starting at positions 4, 6, 8 and 10.
    const Row expected[] = {
        {"State", text("BTStatuse"), text("ConnectStateYes")},
        {"Battery", text("BatteryLevel"), "87%"},
        {"Address", text("BLEAddress"),
         "00:1A:" + record.btAddress.substr(4, 2) + ":" + record.btAddress.substr(6, 2) + ":" +
             record.btAddress.substr(8, 2) + ":" + record.btAddress.substr(10, 2)},
        {"PIN", text("PINCODE"), record.pinCode},
        {"Name", text("DeviceName"), "Barn Scanner"},
        {"Time", text("Caption_ScannerClock"), scanner_values::clockText(record.dateTime)},
        {"AutoOff", text("AutoShutOff"), "60 s"},
        {"Temperature", text("Caption_TemperatureUnit"), "°C"},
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
    // The record keeps the scanner's own form.
    EXPECT_EQ(record.dateTime.substr(0, 9), "24/03/05\n");
    // The page puts the century in front and a space in place of the line break, so nine
    // characters of the record become eleven here.
    EXPECT_EQ(value("Time").substr(0, 11), "2024/03/05 ");
    EXPECT_EQ(record.pinCode.size(), 6U);
    EXPECT_EQ(record.btAddress.size(), 12U);
    // Captions name the setting; the switch alone shows its state.
    EXPECT_EQ(caption("Sound"), text("Caption_Sound"));
    EXPECT_TRUE(toggleOn("Sound"));
    EXPECT_EQ(caption("WriteEnable"), text("Caption_SaveToMemory"));
    EXPECT_TRUE(toggleOn("WriteEnable"));
    // Only the row that opens a page has a chevron.
    EXPECT_TRUE(row("AutoOff")->getChildByName("BoardA_1")->isVisible());
    for (const char* name : {"Time", "Temperature"}) {
        const engine::Node* chevron = row(name)->getChildByName("BoardA_1");
        EXPECT_TRUE(chevron == nullptr || !chevron->isVisible()) << name;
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
    };
    // The battery row is empty without a connection even at level 55, while a connected scanner at
    // level 0 shows "0%". Only unit 1 gives °F; 0, -1 and 2 all give °C.
    const Case cases[] = {
        {false, 55, 0, text("ConnectStateNo"), "", "°C"},
        {true, 55, 1, text("ConnectStateYes"), "55%", "°F"},
        {true, 0, -1, text("ConnectStateYes"), "0%", "°C"},
        {true, 100, 2, text("ConnectStateYes"), "100%", "°C"},
    };
    for (const Case& c : cases) {
        ScannerInfo info;
        info.btStatus = c.btStatus;
        info.batteryLevel = c.batteryLevel;
        info.temperatureUnit = c.temperatureUnit;
        info.soundEnable = c.btStatus;
        // Opposite values for the two switches make a mix-up between their rows fail.
        info.writeEnable = !c.btStatus;
        info.autoOffTime = 7;
        info.lastTagNumber = 1234;
        page->initWithScannerInfo(info);
        EXPECT_EQ(value("State"), c.state);
        EXPECT_EQ(value("Battery"), c.battery) << c.batteryLevel;
        EXPECT_EQ(value("Temperature"), c.unit) << c.temperatureUnit;
        // The switch marks the unit shown.
        const engine::Node* temperature = row("Temperature");
        EXPECT_EQ(temperature->getChildByName("UnitMark")->getPositionX(),
                  temperature->getChildByName(c.unit == "°F" ? "Btn_F" : "Btn_C")->getPositionX())
            << c.temperatureUnit;
        EXPECT_EQ(value("AutoOff"), "7 s");
        EXPECT_EQ(value("LastNumber"), "1234");
        EXPECT_EQ(toggleOn("Sound"), c.btStatus);
        EXPECT_EQ(toggleOn("WriteEnable"), !c.btStatus);
    }
}

TEST_F(InformationPage, WithoutAScannerItShowsAnEmptyRecordAndTheDialogAndSendsNothing) {
    openPage();
    // The second gives a request sent late the time to show up before the list is checked.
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
    // The delay has to stretch the download beyond the 0.5 s run below; the second isDownloading
    // assertion confirms that it did.
    scanner->setLinkDelay(0.05f);
    connect("U-1");
    ASSERT_TRUE(MemoryScene::getInstance()->isDownloading);
    scanner->clearRequests();
    openPage();
    run(0.5f);
    ASSERT_TRUE(MemoryScene::getInstance()->isDownloading);
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(scanner->requests().empty());
    for (const int code : requestCodes()) {
        EXPECT_EQ(code, 0x41) << "only blocks of stored records go out";
    }
    // The record the app holds is shown.
    const ScannerInfo& record = *BLEReceiver::getInstance()->getScanner("U-1");
    // Compared with the record and not with fixed values, as this test waits for no read of the
    // settings.
    EXPECT_EQ(value("State"), text(record.btStatus ? "ConnectStateYes" : "ConnectStateNo"));
    EXPECT_EQ(value("AutoOff"), std::to_string(record.autoOffTime) + " s");
}

TEST_F(InformationPage, TheRefreshButtonDuringAReadSendsNothingMore) {
    connectQuietly();
    // Slowed only now, because connectQuietly allows a whole read just 1 s. The read is then still
    // going when the button is pressed.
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
    // The requests were not cleared in between: 12 of the first read and 12 of the second. The
    // press during the first read added none.
    EXPECT_EQ(requestCodes().size(), 24U);
}

TEST_F(InformationPage, AFailedRequestFreesTheLockButTheButtonTurnsOn) {
    connectQuietly();
    // Request 13 is the last of the twelve and its reply is what ends a read. With that reply
    // dropped, the page is still loading after the 1 s that otherwise suffices.
    scanner->failNext(13, Fault::dropReply());
    openPage();
    run(1.0f);
    EXPECT_TRUE(page->isLoading);
    // Without the reply, the lock is released by the passing of time, and the button's turning is
    // not stopped with it.
    run(10.0f);
    EXPECT_FALSE(page->isLoading);
    EXPECT_TRUE(turning());
    EXPECT_EQ(value("Name"), "Barn Scanner");
}

TEST_F(InformationPage, TheLastReplyEndsTheReadEvenIfAnEarlierOneIsMissing) {
    connectQuietly();
    scanner->failNext(3, Fault::dropReply());
    // connectQuietly has already filled in the address. Unless it is cleared here, the old value
    // would hide that the reply to request 3 never came.
    BLEReceiver::getInstance()->getScanner("U-1")->btAddress.clear();
    openPage();
    run(12.0f);
    // Still twelve: the lost reply neither stops the requests after it nor causes a repeat. The
    // reply to request 13 then ends the read normally, button included.
    EXPECT_EQ(requestCodes().size(), 12U);
    EXPECT_FALSE(page->isLoading);
    EXPECT_FALSE(turning());
    EXPECT_EQ(value("Address"), "");
    EXPECT_EQ(value("PIN"), BLEReceiver::getInstance()->getScanner("U-1")->pinCode);
}

}  // namespace
