/*
 * Lists the scanners found by Bluetooth and follows the link to the connected one. A scan window
 * of ten seconds, started by the refresh button, by pulling the list down or by a lost link,
 * empties the list and lets found scanners fill it again. A connection ends the window and leaves
 * that scanner alone in the list. Link changes pass through one handler, which updates the list
 * and then informs the information page and a registered callback. `isConnected` holds the
 * previous link state until that handler has finished its branch, and several decisions depend on
 * this order.
 */
#include "pages/reader/reader_layer.h"

#include <vector>

#include "app/layout_root.h"
#include "app/main_scene.h"
#include "engine/director.h"
#include "engine/widgets/button.h"
#include "engine/widgets/text.h"
#include "link/ble_handler.h"
#include "link/public_ref.h"
#include "link/zet_bluetooth.h"
#include "pages/memory/memory_scene.h"
#include "pages/reader/bt_item.h"
#include "pages/reader/reader_infos.h"
#include "pages/reader/reader_page_helpers.h"
#include "protocol/ble_receiver.h"
#include "protocol/ble_sender.h"
#include "text/fill_text.h"
#include "text/language_csv_reader.h"
#include "views/my_scroll_view.h"
#include "views/page_list.h"
#include "views/toast.h"
#include "views/warnning_view.h"

namespace {

// The one page object, filled by `loadSingletonPage` on first use.
ReaderLayer* instance = nullptr;

constexpr float kScanWindow = 10.0f;
constexpr float kListEndMargin = 10.0f;
// Rows overlap by this much: the row boards carry their own margin.
constexpr float kRowOverlap = 20.0f;
// How far the list must be pulled down to start a new scan window.
constexpr float kPullToRefresh = 100.0f;

// Given to the dialog so that it can be found again: a new warning replaces the old one, and a
// successful connection removes it.
constexpr const char* kNotConnectedDialog = "warnningScene";
// Under the connected scanner: why the others are gone, and how to see them.
constexpr const char* kOthersHiddenId = "Label_OthersHidden";
constexpr float kOthersHiddenFontSize = 26.0f;
constexpr float kOthersHiddenMargin = 32.0f;
constexpr const char* kMemoryFullName = "WANNING_NAME";

// A name the Java side gives a scanner that has none.
bool isNamelessScanner(const std::string& name) {
    return name.empty() || name == "null" || name == "NULL";
}

}  // namespace

ReaderLayer* ReaderLayer::getInstance() {
    // Must be read before the load below fills `instance`. The connection callback is emptied only
    // when the page is created; later calls leave a registered one alone.
    const bool first = instance == nullptr;
    ReaderLayer* page = loadSingletonPage(instance, kLayoutFile);
    if (first && page != nullptr) {
        page->setConnectBack({});
    }
    return page;
}

ReaderLayer::~ReaderLayer() = default;

void ReaderLayer::reset() {
    // Otherwise the timer of an abandoned window would still fire and write its result into the
    // page after the reset.
    unschedule(kScanTimerKey);
    isUpdating = false;
    isConnected = false;
    isSpinning = false;
    if (deviceList != nullptr) {
        deviceList->removeAllChildren();
    }
}

void ReaderLayer::onEnter() {
    RFLayer::onEnter();
    // Has `update` run on each frame, which is how a pull on the list is noticed.
    scheduleUpdate();
    // Leaving the page stopped the rotation of an open scan window.
    if (isSpinning) {
        reader_pages::startTurning(reader_pages::refreshButton(this));
    }
}

void ReaderLayer::onExit() {
    RFLayer::onExit();
}

// Builds the list from what the Bluetooth handler already knows, so a page created after a
// connection shows the right state at once. Then it hooks itself into the events that keep the
// list current.
void ReaderLayer::initCsbNode() {
    RFLayer::initCsbNode();
    if (engine::Button* refresh = reader_pages::refreshButton(this)) {
        refresh->addClickEventListener([this](engine::Node* /*sender*/) { updateDevice(); });
    }

    deviceList = page_list::addTo(this);
    deviceList->setBounceEnabled(true);
    deviceList->setUpDownSide(kListEndMargin);

    // A copy of the handler's list. `connected` points into it, so it has to live until the row
    // has been added.
    const std::vector<BLEInfo> devices = BLEHandler::getInstance()->devices;
    isConnected = false;
    const BLEInfo* connected = nullptr;
    for (const BLEInfo& device : devices) {
        if (device.state == BLEInfo::kConnected) {
            isConnected = true;
            connected = &device;
            break;
        }
    }
    // A connected scanner is shown alone, with the line that explains why the others are gone.
    // Without one, each known scanner gets a row.
    if (connected != nullptr) {
        addOneDevice(connected->name, connected->uuid, true);
        addOthersHiddenLine();
        BLESender::getInstance()->sendGetBatteryLevel(connected->uuid);
    } else {
        for (const BLEInfo& device : devices) {
            addOneDevice(device.name, device.uuid, false);
        }
    }

    BLEHandler* handler = BLEHandler::getInstance();
    handler->setDeviceFoundBack([this](BLEInfo info) { onDeviceFound(info); });
    handler->setConnectStateBack([this](std::string name, std::string uuid, bool linked) {
        onConnectState(name, uuid, linked);
    });
    BLEReceiver* receiver = BLEReceiver::getInstance();
    receiver->setBatteryLevelBack(
        [this](std::string uuid, int level, bool low) { onBatteryLevel(uuid, level, low); });
    receiver->setMemoryFullBack([this](std::string uuid, double /*value*/) { onMemoryFull(uuid); });
    // The lambda captures nothing, since `disconnectWarnning` is static and needs no page.
    BLESender::getInstance()->setSendFailedBack([] { disconnectWarnning(); });
}

void ReaderLayer::update(float /*dt*/) {
    if (deviceList == nullptr) {
        return;
    }
    const engine::Node* inner = deviceList->getInnerContainer();
    // The upper edge of the scrolled content. In a list 800 high the limit is 700: content 1000
    // high at y -200 has its edge at 800 and does nothing, while at y -310 the edge is at 690 and
    // a scan starts.
    const float top = inner->getPositionY() + inner->getContentSize().height;
    const float limit = deviceList->getContentSize().height - kPullToRefresh;
    const bool pulledDown = top < limit;
    if (pulledDown && !isUpdating) {
        updateDevice();
        isUpdating = true;
    }
    // The mark holds until a bounce back has ended, so one release of the
    // list starts one scan window.
    if ((pulledDown || isUpdating) && !deviceList->isAutoScrolling()) {
        isUpdating = false;
    }
}

// Starts a new scan window: marks it as running, sets the timer that ends it, empties the list and
// restarts the scan. A call while `isUpdating` is set does nothing.
void ReaderLayer::updateDevice() {
    if (isUpdating) {
        return;
    }
    isUpdating = true;
    isSpinning = true;
    reader_pages::startTurning(reader_pages::refreshButton(this));

    // Drops the timer of an earlier window, so that the ten seconds count from this start.
    unschedule(kScanTimerKey);
    scheduleOnce(
        [this](float /*dt*/) {
            ZetBlueTooth::getInstance()->stopScan();
            reader_pages::stopTurning(reader_pages::refreshButton(this));
            isSpinning = false;
            isUpdating = false;
            // The list was emptied when the window opened, so if it has no children now, no
            // scanner turned up.
            const bool none = deviceList == nullptr || deviceList->getChildrenCount() == 0;
            showSearchState(none ? "Label_NoScannerFound" : "Label_PullToRefresh");
        },
        kScanWindow, kScanTimerKey);
    showSearchState("Label_Searching");

    if (deviceList != nullptr) {
        deviceList->removeAllChildren();
        // The content size is reset as well, because it still has the height of the removed rows.
        deviceList->setInnerContainerSize(engine::Size{0, 0});
    }

    ZetBlueTooth* bridge = ZetBlueTooth::getInstance();
    // The old scan is stopped and its results are cleared before the new one starts, so that the
    // clearing cannot take away fresh finds.
    bridge->stopScan();
    bridge->scannedDevices.clear();
    bridge->doStartScan();
    // Announces a scanner that is still connected again, which ends the
    // window at once and shows that scanner alone.
    BLEHandler::getInstance()->cleanScanDevices();
}

// Adds a row without looking for a duplicate; `onDeviceFound` checks that beforehand, and the
// connect path empties the list first. The uuid kept in the row is what `findRow` searches for
// later.
void ReaderLayer::addOneDevice(const std::string& name, const std::string& uuid, bool connected) {
    if (deviceList == nullptr) {
        return;
    }
    auto* row = loadLayoutRoot<BTItem>(BTItem::kLayoutFile);
    if (row == nullptr) {
        return;
    }
    if (row->nameText != nullptr) {
        row->nameText->setString(name);
    }
    row->uuid = uuid;
    row->setConnectState(connected);
    const engine::Size& size = row->getContentSize();
    // The list is told a height 20 less than the row's own, so a row 160 high takes up 140 and the
    // next one slides under its margin.
    deviceList->addItem(row, engine::Size{size.width, size.height - kRowOverlap});
}

// The label named "Label_PullToRefresh" carries all the search texts in turn; the id passed in
// selects the wording, not the label.
void ReaderLayer::showSearchState(const char* textId) {
    if (auto* label = childNamed<engine::Text>("Label_PullToRefresh")) {
        label->setString(LanguageCsvReader::getInstance()->getLanguageTextByID(textId));
    }
}

void ReaderLayer::addOthersHiddenLine() {
    if (deviceList == nullptr) {
        return;
    }
    auto* line =
        engine::Text::create(LanguageCsvReader::getInstance()->getLanguageTextByID(kOthersHiddenId),
                             "", kOthersHiddenFontSize);
    if (line == nullptr) {
        return;
    }
    line->setName(kOthersHiddenId);
    const float width = deviceList->getContentSize().width;
    // The wrap width has to be set before the height is read below, since wrapping decides the
    // number of lines. In a list 640 wide the text gets 576, and a text 60 high makes a row of
    // 124.
    line->setWrapWidth(width - 2 * kOthersHiddenMargin);
    line->setTextHorizontalAlignment(engine::TextHAlignment::Center);
    line->setColor(engine::Color4B{84, 92, 100, 255});
    const float height = line->getContentSize().height + 2 * kOthersHiddenMargin;
    // A node row is placed by its centre: a holder of the row's size.
    auto* holder = engine::Node::create();
    holder->setContentSize(engine::Size{width, height});
    line->setPosition(width / 2, height / 2);
    holder->addChild(line);
    holder->setAnchorPoint(engine::Vec2{0.5f, 0.5f});
    deviceList->addItem(holder, engine::Size{width, height});
}

void ReaderLayer::disconnectWarnning() {
    // Both kinds of warning are removed first, so repeated failures leave one dialog on the screen
    // instead of a stack.
    MainScene* main = MainScene::getInstance();
    main->removeChildByName(WarnningView::kName);
    main->removeChildByName(kNotConnectedDialog);

    WarnningView* dialog =
        reader_pages::createNotice(reader_pages::kResultDialog, "ConnectStateNo");
    if (dialog == nullptr) {
        return;
    }
    dialog->setName(kNotConnectedDialog);
    dialog->callBack = [](bool /*confirmed*/) { MainScene::getInstance()->isWaiting = false; };
    main->addChild(dialog, MainScene::kDialogZOrder);
}

// Returns null when the scanner has no row. The cast skips children that are not scanner rows,
// such as the holder of the explaining line. The pointer is good only until the list is next
// emptied, which each new scan window does.
BTItem* ReaderLayer::findRow(const std::string& uuid) const {
    if (deviceList == nullptr) {
        return nullptr;
    }
    for (engine::Node* child : deviceList->getChildren()) {
        auto* row = dynamic_cast<BTItem*>(child);
        if (row != nullptr && row->uuid == uuid) {
            return row;
        }
    }
    return nullptr;
}

void ReaderLayer::onDeviceFound(const BLEInfo& info) {
    // While a scanner is connected its row stands alone, so finds that still arrive are dropped,
    // as are those reported in the background.
    if (isNamelessScanner(info.name) || isConnected || PublicRef::backGround()) {
        return;
    }
    // A scanner may be reported more than once within a window; the uuid keeps it to a single row.
    if (findRow(info.uuid) != nullptr) {
        return;
    }
    addOneDevice(info.name, info.uuid, false);
}

// The one place where a change of the link takes effect. `isConnected` is updated after the
// branches, so inside them it still tells whether the report is news or a repetition.
void ReaderLayer::onConnectState(const std::string& name, const std::string& uuid, bool connected) {
    // Reports in the background are skipped without touching the state. `catchUpWithTheLink` makes
    // up for a loss missed this way.
    if (PublicRef::backGround()) {
        return;
    }
    if (connected) {
        ZetBlueTooth::getInstance()->stopScan();
        unschedule(kScanTimerKey);
        reader_pages::stopTurning(reader_pages::refreshButton(this));
        isSpinning = false;
        // The window is over; left set, the mark would keep the scan after a
        // lost link from starting, and the scanner would never come back.
        isUpdating = false;

        if (deviceList != nullptr) {
            deviceList->removeAllChildren();
        }
        addOneDevice(name, uuid, true);
        addOthersHiddenLine();
        // Only on the change from unconnected to connected. A repeated report, such as the one a
        // refresh brings about, rebuilds the row but does not inform the memory page again.
        if (!isConnected) {
            if (MemoryScene* memory = MemoryScene::getInstance()) {
                memory->connectedOfUUID(uuid);
            }
            // The row shows the battery from the start, not only once the
            // information page has asked.
            BLESender::getInstance()->sendGetBatteryLevel(uuid);
        }
        MainScene::getInstance()->removeChildByName(kNotConnectedDialog);
        // The request to disconnect is spent once a link is up. Left in place, a later unexpected
        // loss of the same scanner would pass as wanted.
        disconnectAsked.clear();
    } else {
        // Looks for scanners again at once, so the list does not keep showing the lost one as
        // connected.
        updateDevice();
        // A disconnection the user asked for gets a short notice; any other loss gets the warning
        // dialog.
        if (!disconnectAsked.empty() && disconnectAsked == uuid) {
            // Told once; a repeated report of the same stays quiet.
            if (isConnected) {
                Toast::show(fillText(
                    LanguageCsvReader::getInstance()->getLanguageTextByID("Toast_Disconnected"),
                    {name.empty() ? disconnectAskedName : name}));
            }
        } else {
            disconnectWarnning();
        }
    }
    isConnected = connected;
    if (ReaderInfos* infos = ReaderInfos::getInstance()) {
        infos->updateConnect(connected);
    }
    if (connectBack) {
        // A copy: the callback may replace itself.
        const ConnectBack callback = connectBack;
        callback(name, uuid, connected);
    }
}

// Compares the page's state with the handler's. If the page still believes in a link the handler
// no longer has, the loss is replayed through `onConnectState`, so list, notices and the other
// pages follow the usual path.
void ReaderLayer::catchUpWithTheLink() {
    BLEHandler* handler = BLEHandler::getInstance();
    if (isConnected && handler->getConnectedUUID().empty()) {
        onConnectState(handler->currentDevice.name, handler->currentDevice.uuid, false);
    }
}

// The level goes to the scanner's row if there is one. The low-battery dialog does not depend on
// the row, so it appears even when the list does not show that scanner.
void ReaderLayer::onBatteryLevel(const std::string& uuid, int level, bool low) {
    if (BTItem* row = findRow(uuid)) {
        row->setBatteryLevel(level, low);
    }
    if (!low) {
        return;
    }
    if (WarnningView* dialog =
            reader_pages::createNotice(reader_pages::kLowBatteryDialog, "BatteryWarnning")) {
        MainScene::getInstance()->addChild(dialog, MainScene::kDialogZOrder);
    }
}

void ReaderLayer::onMemoryFull(const std::string& uuid) {
    if (BTItem* row = findRow(uuid)) {
        row->setMemoryWarnning();
    }
    // Drops the queued requests first; the two steps below then release the pages that were
    // waiting for them.
    BLESender::getInstance()->resetQueues();
    // The requests dropped there never report: the read and the download
    // that wait on them end here, so that both can run again.
    if (ReaderInfos* infos = ReaderInfos::getInstance()) {
        infos->updataEnd();
    }
    if (MemoryScene* memory = MemoryScene::getInstance()) {
        memory->abandonDownload();
    }

    MainScene* main = MainScene::getInstance();
    // The name set below marks an open dialog, so repeated reports do not stack up. The clean-up
    // above still runs for each report.
    if (main->getChildByName(kMemoryFullName) != nullptr) {
        return;
    }
    if (WarnningView* dialog =
            reader_pages::createNotice(reader_pages::kMemoryFullDialog, "MemoryWarnning")) {
        dialog->setName(kMemoryFullName);
        main->addChild(dialog, MainScene::kDialogZOrder);
    }
}
