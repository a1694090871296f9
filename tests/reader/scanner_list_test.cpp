// The scanner list against simulated scanners: scan windows, pull to
// refresh, connecting by the row's button, the warnings it shows over any
// page, and what happens around the background.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/loading_bar.h"
#include "engine/widgets/text.h"
#include "pages/reader/bt_item.h"
#include "pages/reader/reader_layer.h"
#include "pages_support/app_fixture.h"
#include "text/fill_text.h"
#include "views/my_scroll_view.h"
#include "views/toast.h"
#include "views/warnning_view.h"

namespace {

using pages_test::AppTest;

constexpr engine::Color4B kGreen{34, 226, 52, 255};
constexpr engine::Color4B kGrey{172, 172, 172, 255};
constexpr engine::Color4B kBlue{67, 118, 225, 255};
constexpr engine::Color4B kLowRed{225, 65, 65, 255};
constexpr engine::Color4B kFullRed{255, 0, 0, 255};

class ScannerList : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        startApp();
        page = ReaderLayer::getInstance();
        ASSERT_NE(page, nullptr);
        selectTab("Btn_Reader");
        ASSERT_EQ(currentPage(), page);
    }

    std::vector<BTItem*> rows() const {
        std::vector<BTItem*> found;
        for (engine::Node* child : page->deviceList->getChildren()) {
            if (auto* row = dynamic_cast<BTItem*>(child)) {
                found.push_back(row);
            }
        }
        return found;
    }
    std::vector<std::string> rowNames() const {
        std::vector<std::string> names;
        for (BTItem* row : rows()) {
            names.push_back(row->nameText->getString());
        }
        return names;
    }
    engine::Button* refreshButton() const {
        return dynamic_cast<engine::Button*>(
            page->getChildByName("Top")->getChildByName("btnUpdate"));
    }
    // A new scan window by the refresh button, run until every scanner
    // in range has answered.
    void refresh() {
        ASSERT_TRUE(click(refreshButton()));
        run(0.5f);
    }
    static std::string stateText(BTItem* row) {
        auto* label = row->childNamed<engine::Text>("Text_State");
        return label != nullptr ? label->getString() : "<none>";
    }
    BTItem* onlyRow() const {
        const std::vector<BTItem*> found = rows();
        return found.size() == 1 ? found.front() : nullptr;
    }

    ReaderLayer* page = nullptr;
};

TEST_F(ScannerList, AScanWindowListsEachNamedScannerOnce) {
    addScanner("U-null", "null");
    addScanner("U-NULL", "NULL");
    addScanner("U-Null", "Null");
    addScanner("U-alpha", "Alpha");
    refresh();
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Null", "Alpha"}));
    for (BTItem* row : rows()) {
        EXPECT_FALSE(row->connectBtn->isBright());
        EXPECT_EQ(row->bluetoothIcon->getColor(), kGrey);
    }

    // The phone's Bluetooth off and on again: the link manager forgets its
    // scanners and finds them anew, the list keeps one row each.
    radio->setPhoneBluetooth(false);
    radio->setPhoneBluetooth(true);
    run(0.5f);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Null", "Alpha"}));
}

TEST_F(ScannerList, AScanWindowTurnsTheRefreshButtonForTenSeconds) {
    addScanner("U-1", "One");
    const int scansBefore = radio->startScanCalls();
    refresh();
    EXPECT_EQ(radio->startScanCalls(), scansBefore + 1);
    EXPECT_TRUE(page->isSpinning);
    EXPECT_GT(refreshButton()->getNumberOfRunningActions(), 0U);

    run(9.0f);
    EXPECT_TRUE(radio->isScanning());
    run(1.0f);
    EXPECT_FALSE(radio->isScanning());
    EXPECT_FALSE(page->isSpinning);
    EXPECT_FALSE(page->isUpdating);
    EXPECT_EQ(refreshButton()->getNumberOfRunningActions(), 0U);
}

TEST_F(ScannerList, ASecondPressWhileTheMarkIsSetStartsNothing) {
    addScanner("U-1", "One");
    const int scansBefore = radio->startScanCalls();
    // Two presses within one frame: the mark of the first holds.
    ASSERT_TRUE(click(refreshButton()));
    ASSERT_TRUE(click(refreshButton()));
    EXPECT_EQ(radio->startScanCalls(), scansBefore + 1);
    run(0.5f);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"One"}));
}

TEST_F(ScannerList, PullingTheListDownRestartsTheScanEveryFrameItIsHeld) {
    addScanner("U-1", "One");
    refresh();
    const engine::Vec2 top{360, 900};

    // 80 units is not enough.
    int scans = radio->startScanCalls();
    drag(top, engine::Vec2{360, 820});
    run(1.0f);
    EXPECT_EQ(radio->startScanCalls(), scans);

    // Held 150 units down for three frames: three new windows.
    drag(top, engine::Vec2{360, 750}, 5, false);
    scans = radio->startScanCalls();
    tick();
    tick();
    tick();
    EXPECT_EQ(radio->startScanCalls(), scans + 3);
    EXPECT_TRUE(page->isSpinning);

    // Released, the list bounces back: the frame of the release may still
    // find it beyond the limit, and then the mark holds until the bounce
    // has ended.
    lift(engine::Vec2{360, 750});
    scans = radio->startScanCalls();
    run(1.0f);
    EXPECT_LE(radio->startScanCalls(), scans + 1);
    scans = radio->startScanCalls();
    run(1.0f);
    EXPECT_EQ(radio->startScanCalls(), scans);
    EXPECT_FALSE(page->isUpdating);
    run(0.5f);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"One"}));
}

TEST_F(ScannerList, ConnectingShowsTheScannerAloneWithColouredSymbols) {
    addScanner("U-1", "One");
    sim::SimulatedScanner& two = addScanner("U-2", "Two");
    refresh();
    ASSERT_EQ(rows().size(), 2U);

    ASSERT_TRUE(click(rows()[1]->connectBtn));
    run(0.5f);
    // The memory page was told and asks the scanner how many tags it holds.
    ASSERT_FALSE(two.requests().empty());
    EXPECT_EQ(two.requests().front()[2], 0x05);
    BTItem* row = onlyRow();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->uuid, "U-2");
    EXPECT_EQ(row->nameText->getString(), "Two");
    EXPECT_TRUE(row->connectBtn->isBright());
    EXPECT_EQ(row->bluetoothIcon->getColor(), kBlue);
    EXPECT_EQ(row->getChildByName("img_MemoryCard")->getColor(), kGreen);
    for (engine::Node* part : row->getChildByName("battery")->getChildren()) {
        EXPECT_EQ(part->getColor(), kGreen) << part->getName();
    }
    EXPECT_TRUE(page->isConnected);
    EXPECT_FALSE(page->isSpinning);
    EXPECT_FALSE(radio->isScanning());

    // Scanners found meanwhile get no row.
    addScanner("U-3", "Three");
    run(0.5f);
    EXPECT_EQ(rows().size(), 1U);

    // The row's button again: disconnected on the user's request, a new
    // scan window with every scanner, and a short notice instead of the
    // warning of a lost link.
    ASSERT_TRUE(click(onlyRow()->connectBtn));
    run(0.5f);
    EXPECT_FALSE(page->isConnected);
    EXPECT_EQ(BLEHandler::getInstance()->getHaveConnectedUUID(), "");
    EXPECT_EQ(rows().size(), 3U);
    EXPECT_TRUE(childrenNamed("warnningScene").empty());
    const Toast* notice = Toast::shownOver(mainScene());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getText(), fillText(text("Toast_Disconnected"), {"Two"}));

    // Lost without asking, later: the warning as before.
    for (BTItem* again : rows()) {
        if (again->uuid == "U-2") {
            ASSERT_TRUE(click(again->connectBtn));
        }
    }
    run(0.5f);
    ASSERT_TRUE(page->isConnected);
    two.powerOff();
    run(0.5f);
    EXPECT_EQ(childrenNamed("warnningScene").size(), 1U);
}

// The whole row connects: a tap on the name says "Connecting…" at once and
// turns the button off; the connected row tells its battery in words within
// two seconds, the line below says where the other scanners went.
TEST_F(ScannerList, TappingTheRowConnectsAndTheRowSaysEachState) {
    addScanner("U-1", "One");
    addScanner("U-2", "Two");
    refresh();
    ASSERT_EQ(rows().size(), 2U);
    BTItem* row = rows()[0];
    const std::string uuid = row->uuid;
    EXPECT_EQ(stateText(row), text("ConnectStateNo"));
    EXPECT_EQ(row->connectBtn->getTitleText(), text("Btn_ConnectRow"));

    auto* board = row->childNamed<engine::Widget>("ReaderBoard");
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(click(board));
    EXPECT_EQ(stateText(row), text("Row_Connecting"));
    EXPECT_TRUE(row->isConnecting());
    EXPECT_TRUE(row->getChildByName("img_Connecting")->isVisible());
    EXPECT_FALSE(row->connectBtn->isEnabled());

    run(2.0f);
    BTItem* connected = onlyRow();
    ASSERT_NE(connected, nullptr);
    EXPECT_EQ(connected->uuid, uuid);
    EXPECT_EQ(stateText(connected), fillText(text("Row_ConnectedBattery"), {"87"}));
    EXPECT_EQ(connected->connectBtn->getTitleText(), text("Btn_DisconnectRow"));
    bool explained = false;
    for (engine::Node* child : page->deviceList->getChildren()) {
        explained = explained || child->getChildByName("Label_OthersHidden") != nullptr;
    }
    EXPECT_TRUE(explained);
}

// The line above the list tells a search from its end, and an end that found
// nothing from one that did.
TEST_F(ScannerList, TheListSaysWhileItSearchesAndWhenItFoundNothing) {
    auto line = [this] {
        return page->childNamed<engine::Text>("Label_PullToRefresh")->getString();
    };
    ASSERT_TRUE(click(refreshButton()));
    EXPECT_EQ(line(), text("Label_Searching"));
    run(ReaderLayer::kScanWindowSeconds + 0.5f);
    EXPECT_EQ(line(), text("Label_NoScannerFound"));
    addScanner("U-1", "One");
    refresh();
    run(ReaderLayer::kScanWindowSeconds + 0.5f);
    EXPECT_EQ(line(), text("Label_PullToRefresh"));
}

// A connection that has not come within 15 s gives the row back, saying so.
TEST_F(ScannerList, AConnectionThatNeverComesIsSaidAfterFifteenSeconds) {
    addScanner("U-1", "One");
    refresh();
    radio->setLinkDelay(60.0f);
    BTItem* row = onlyRow();
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(click(row->connectBtn));
    run(14.0f);
    EXPECT_EQ(stateText(row), text("Row_Connecting"));
    run(1.5f);
    EXPECT_FALSE(row->isConnecting());
    EXPECT_EQ(stateText(row), text("Row_ConnectFailed"));
    EXPECT_TRUE(row->connectBtn->isEnabled());
    EXPECT_FALSE(row->connectBtn->isBright());
    EXPECT_NE(Toast::shownOver(mainScene()), nullptr);
}

TEST_F(ScannerList, BatteryAndMemoryReportsColourTheRowAndWarn) {
    sim::SimulatedScanner& scanner = addScanner("U-1", "One");
    refresh();
    ASSERT_TRUE(click(onlyRow()->connectBtn));
    run(0.5f);
    BTItem* row = onlyRow();
    ASSERT_NE(row, nullptr);
    auto* bar = dynamic_cast<engine::LoadingBar*>(
        row->getChildByName("battery")->getChildByName("LoadingBar"));
    ASSERT_NE(bar, nullptr);

    BLESender::getInstance()->sendGetBatteryLevel("U-1");
    run(0.5f);
    EXPECT_FLOAT_EQ(bar->getPercent(), 87.0f);
    EXPECT_EQ(bar->getColor(), kGreen);
    EXPECT_TRUE(childrenNamed("WARNNING_action").empty());

    // Every low report opens a dialog of its own.
    scanner.runBatteryLow(15);
    run(0.5f);
    scanner.sendBatteryLowWarning(14);
    run(0.5f);
    EXPECT_FLOAT_EQ(bar->getPercent(), 14.0f);
    EXPECT_EQ(bar->getColor(), kLowRed);
    const std::vector<engine::Node*> lowDialogs = childrenNamed("WARNNING_action");
    ASSERT_EQ(lowDialogs.size(), 2U);
    EXPECT_EQ(lowDialogs[0]->childNamed<engine::Text>("Text_2")->getString(),
              text("BatteryWarnning"));

    // A full memory: one dialog however often it is reported, and the
    // requests waiting for the scanner are dropped.
    BLESender::getInstance()->sendGetBTAddress("U-1");
    BLESender::getInstance()->sendGetBTPinCode("U-1");
    scanner.runMemoryFull();
    scanner.sendMemoryFullWarning();
    run(0.5f);
    EXPECT_EQ(childrenNamed("WANNING_NAME").size(), 1U);
    EXPECT_EQ(row->getChildByName("img_MemoryCard")->getColor(), kFullRed);
    EXPECT_EQ(BLESender::getInstance()->getQueueMode(), BLESender::QueueMode::Idle);
}

TEST_F(ScannerList, ALostLinkOpensANewWindowAndTheDialogThatClearsTheBusyMark) {
    sim::SimulatedScanner& scanner = addScanner("U-1", "One");
    refresh();
    ASSERT_TRUE(click(onlyRow()->connectBtn));
    run(0.5f);
    ASSERT_TRUE(page->isConnected);

    const int scans = radio->startScanCalls();
    scanner.powerOff();
    run(0.5f);
    EXPECT_FALSE(page->isConnected);
    EXPECT_GT(radio->startScanCalls(), scans);
    EXPECT_TRUE(page->isSpinning);
    EXPECT_TRUE(rows().empty());
    const std::vector<engine::Node*> dialogs = childrenNamed("warnningScene");
    ASSERT_EQ(dialogs.size(), 1U);
    auto* ok = dialogs[0]->childNamed<engine::Button>("Btn_Cancel");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getTitleText(), "OK");
    EXPECT_EQ(dialogs[0]->childNamed<engine::Text>("Text_2")->getString(), text("ConnectStateNo"));
    // Whatever made the app busy, the dialog's button ends it.
    mainScene()->isWaiting = true;
    ASSERT_TRUE(click(ok));
    EXPECT_FALSE(mainScene()->isWaiting);
    EXPECT_TRUE(childrenNamed("warnningScene").empty());

    // Switched on again within the window, the scanner connected last is
    // connected again; its connection closes a not-connected dialog.
    ReaderLayer::disconnectWarnning();
    scanner.powerOn();
    run(1.0f);
    EXPECT_TRUE(page->isConnected);
    ASSERT_NE(onlyRow(), nullptr);
    EXPECT_TRUE(onlyRow()->connectBtn->isBright());
    EXPECT_TRUE(childrenNamed("warnningScene").empty());
}

TEST_F(ScannerList, ARefusedFrameShowsOneNotConnectedDialog) {
    // A message dialog and an older not-connected dialog are closed first.
    ReaderLayer::disconnectWarnning();
    if (WarnningView* other = WarnningView::createWarnningView("Public/SuccessPop.csb")) {
        mainScene()->addChild(other, MainScene::kDialogZOrder);
    }
    BLESender::getInstance()->sendGetBatteryLevel("nobody-there");
    EXPECT_EQ(childrenNamed("warnningScene").size(), 1U);
    EXPECT_TRUE(childrenNamed("WARNNING_action").empty());
}

TEST_F(ScannerList, ReportsInTheBackgroundAreDropped) {
    addScanner("U-1", "One");
    refresh();
    app().onEnterBackground();
    addScanner("U-2", "Two");
    BLEHandler::getInstance()->connectDevice("U-1");
    run(0.5f);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"One"}));
    EXPECT_FALSE(page->isConnected);
    EXPECT_FALSE(onlyRow()->connectBtn->isBright());
}

TEST_F(ScannerList, BackInTheForegroundAConnectedScannerStaysAloneAndTheScanStops) {
    addScanner("U-1", "One");
    addScanner("U-2", "Two");
    refresh();
    ASSERT_TRUE(click(rows()[0]->connectBtn));
    run(0.5f);
    ASSERT_TRUE(page->isConnected);

    app().onEnterBackground();
    run(1.0f);
    const int scans = radio->startScanCalls();
    app().onEnterForeground();
    // The foreground always starts a scan; the clean-up inside it reports
    // the connected scanner again, which stops it at once.
    EXPECT_EQ(radio->startScanCalls(), scans + 1);
    EXPECT_FALSE(radio->isScanning());
    EXPECT_FALSE(page->isSpinning);
    run(0.5f);
    BTItem* row = onlyRow();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->uuid, "U-1");
    EXPECT_TRUE(row->connectBtn->isBright());
    EXPECT_FALSE(radio->isScanning());
}

// The foreground's scan window ends at once when the connected scanner is
// reported again; a link lost after that must still open a new window, or
// the scanner is never connected again.
TEST_F(ScannerList, ALinkLostAfterTheForegroundIsConnectedAgain) {
    sim::SimulatedScanner& scanner = addScanner("U-1", "One");
    refresh();
    ASSERT_TRUE(click(rows()[0]->connectBtn));
    run(0.5f);
    ASSERT_TRUE(page->isConnected);
    // Away on the log while it happens, as a user mostly is.
    selectTab("Btn_LOG");
    app().onEnterBackground();
    app().onEnterForeground();
    run(0.5f);
    ASSERT_TRUE(page->isConnected);

    const int scans = radio->startScanCalls();
    scanner.dropLink();
    run(0.5f);
    EXPECT_GT(radio->startScanCalls(), scans) << "a new scan window";
    run(1.0f);
    EXPECT_TRUE(page->isConnected);
    EXPECT_TRUE(scanner.isConnected());
}

TEST_F(ScannerList, ALinkLostInTheBackgroundIsShownLostBackInTheForeground) {
    sim::SimulatedScanner& scanner = addScanner("U-1", "One");
    refresh();
    ASSERT_TRUE(click(rows()[0]->connectBtn));
    run(0.5f);
    ASSERT_TRUE(page->isConnected);

    app().onEnterBackground();
    scanner.dropLink();
    // No frames run while away; the radio goes on.
    radio->events().advance(1.0f);
    // The report came while away: the list did not hear of it.
    EXPECT_TRUE(page->isConnected);
    app().onEnterForeground();
    // Told at once, before the scan that follows connects the scanner again.
    EXPECT_FALSE(page->isConnected);
    EXPECT_EQ(childrenNamed("warnningScene").size(), 1U);
}

}  // namespace

namespace {

// Before the app starts, the scanner connected last is remembered; the link
// manager reconnects it on the first scan, before the list exists.
class ScannerListAtStart : public pages_test::AppTest {};

TEST_F(ScannerListAtStart, AScannerConnectedBeforeTheListIsMadeIsItsOnlyRow) {
    ASSERT_TRUE(engine::SettingsStore::getInstance()->setStringForKey(
        BLEHandler::kHaveConnectedUUIDKey, "U-2"));
    addScanner("U-1", "One");
    addScanner("U-2", "Two");
    if (!startApp()) {
        GTEST_SKIP() << "the app was started by an earlier test of this process";
    }
    ReaderLayer* page = ReaderLayer::getInstance();
    // The row, and the line that says why the other scanner is not listed.
    ASSERT_EQ(page->deviceList->getChildrenCount(), 2U);
    EXPECT_NE(page->deviceList->getChildren()[1]->getChildByName("Label_OthersHidden"), nullptr);
    auto* row = dynamic_cast<BTItem*>(page->deviceList->getChildren().front());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->uuid, "U-2");
    EXPECT_TRUE(row->connectBtn->isBright());
    EXPECT_TRUE(page->isConnected);
}

}  // namespace
