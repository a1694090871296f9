/*
 * Shows the connected scanner's settings as rows of a list and reads them afresh over Bluetooth.
 * On entry the rows are filled from the record BLEReceiver holds, then getDeviceInfos sends twelve
 * requests. The replies come back through the handler set there, which refills the whole table,
 * until the one with kLastRequestCode ends the read in updataEnd. isLoading keeps a second read
 * from starting meanwhile. The handlers given to BLEReceiver and ReaderLayer point at this page,
 * so the destructor takes them away; a lost connection closes the page.
 */
#include "pages/reader/reader_infos.h"

#include <string>

#include "app/layout_root.h"
#include "app/main_scene.h"
#include "app/scene_control.h"
#include "engine/widgets/button.h"
#include "engine/widgets/scroll_view.h"
#include "engine/widgets/text.h"
#include "pages/memory/memory_scene.h"
#include "pages/reader/reader_layer.h"
#include "pages/reader/reader_page_helpers.h"
#include "pages/reader/scanner_values.h"
#include "protocol/ble_receiver.h"
#include "protocol/ble_sender.h"
#include "text/language_csv_reader.h"
#include "views/loading.h"
#include "views/my_scroll_view.h"
#include "views/row_items.h"
#include "views/top_back.h"

namespace {

ReaderInfos* instance = nullptr;

// The reply to the last of the twelve requests ends a read.
constexpr char kLastRequestCode = 13;
// Reply codes are not positions in the request order: the last of twelve requests answers with 13.
constexpr char kClockRequestCode = 7;

// Passes a null list on as a null row, so the helpers below need just one test.
ItemsNode* findRow(engine::ScrollView* list, const char* name) {
    return list != nullptr ? list->childNamed<ItemsNode>(name) : nullptr;
}

std::string text(const char* id) {
    return LanguageCsvReader::getInstance()->getLanguageTextByID(id);
}

// One row of the table: its caption from the language table and, when given,
// its value in the label "text".
void fillRow(engine::ScrollView* list, const char* name, const char* captionId,
             const std::string* value) {
    // A row the layout lacks is skipped. A null value leaves the label alone, as the toggle rows
    // need.
    ItemsNode* row = findRow(list, name);
    if (row == nullptr) {
        return;
    }
    row->setLeftText(text(captionId));
    if (value != nullptr) {
        if (auto* label = row->childNamed<engine::Text>("text")) {
            label->setString(*value);
        }
    }
}

// The °C | °F switch of the row "Temperature": the mark behind the chosen
// half, its label white on the mark, the other dark.
void showUnitSwitch(engine::ScrollView* list, bool fahrenheit) {
    ItemsNode* row = findRow(list, "Temperature");
    if (row == nullptr) {
        return;
    }
    auto* chosen = row->getChildByName(fahrenheit ? "Btn_F" : "Btn_C");
    if (engine::Node* mark = row->getChildByName("UnitMark");
        mark != nullptr && chosen != nullptr) {
        // With fahrenheit true the mark takes the x of Btn_F, Unit_F turns white and Unit_C dark;
        // with false it is the reverse. Without the chosen button the mark stays put.
        mark->setPositionX(chosen->getPositionX());
    }
    const engine::Color4B onMark{255, 255, 255, 255};
    const engine::Color4B offMark{51, 51, 51, 255};
    if (auto* celsius = row->childNamed<engine::Text>("Unit_C")) {
        celsius->setColor(fahrenheit ? offMark : onMark);
    }
    if (auto* fahrenheitLabel = row->childNamed<engine::Text>("Unit_F")) {
        fahrenheitLabel->setColor(fahrenheit ? onMark : offMark);
    }
}

void setToggle(engine::ScrollView* list, const char* name, bool on) {
    ItemsNode* row = findRow(list, name);
    if (auto* toggle = row != nullptr ? row->childNamed<engine::Widget>("Btn") : nullptr) {
        toggle->setBright(on);
    }
}

void hideArrow(engine::ScrollView* list, const char* name) {
    ItemsNode* row = findRow(list, name);
    if (engine::Node* arrow = row != nullptr ? row->getChildByName("BoardA_1") : nullptr) {
        arrow->setVisible(false);
    }
}

}  // namespace

ReaderInfos* ReaderInfos::getInstance() {
    return loadSingletonPage(instance, kLayoutFile);
}

ReaderInfos::~ReaderInfos() {
    // Both handlers capture this page; left in place, a later reply or connection change would
    // call into a destroyed object.
    BLEReceiver::getInstance()->setGetScannerInfo({});
    if (ReaderLayer* readers = ReaderLayer::getInstance()) {
        readers->setConnectBack({});
    }
}

// Forgets a read or change under way and the last touch, but leaves the rows' texts as they are.
// The timer is cancelled too, so it cannot fire later on the cleared fields.
void ReaderInfos::reset() {
    unschedule(kStopLoadingKey);
    statusOwner.reset();
    waitedChange.reset();
    waitCallback = {};
    awaitingSetReply = false;
    clockOffered = false;
    hasRequestedInfos = false;
    isLoading = false;
    isScrolled = false;
    touchStart = engine::Vec2{};
}

void ReaderInfos::initCsbNode() {
    RFLayer::initCsbNode();

    if (auto* top = childNamed<TopBack>("Top")) {
        // The header goes back one page by itself after this.
        top->setBtnBack([](engine::Node* /*sender*/) {
            if (!MainScene::getInstance()->isWaiting) {
                SceneControl::getInstance()->jumpBack();
            }
        });
    }
    if (engine::Button* refresh = reader_pages::refreshButton(this)) {
        refresh->addClickEventListener([this](engine::Node* /*sender*/) { getDeviceInfos(); });
    }

    // Has to be found before trackTouches and bindRows, which do nothing while it is null.
    infoList = childNamed<engine::ScrollView>("ScrollView_1");
    MyScrollView::resetSize(infoList);

    if (ReaderLayer* readers = ReaderLayer::getInstance()) {
        readers->setConnectBack([this](std::string /*name*/, std::string /*uuid*/, bool connected) {
            onConnectionChange(connected);
        });
    }
    trackTouches();
    bindRows();
}

void ReaderInfos::trackTouches() {
    if (infoList == nullptr) {
        return;
    }
    using Type = engine::Widget::TouchEventType;
    infoList->addTouchEventListener([this](engine::Node* /*sender*/, Type type) {
        switch (type) {
            case Type::Began:
                touchStart = infoList->getInnerContainerPosition();
                isScrolled = false;
                break;
            case Type::Moved: {
                const float moved = infoList->getInnerContainerPosition().y - touchStart.y;
                if (!isScrolled && (moved > kScrollSlop || moved < -kScrollSlop)) {
                    // Only the list's vertical travel counts, up or down; once set, the mark stays
                    // even if the list returns to its start.
                    isScrolled = true;
                }
                break;
            }
            case Type::Ended:
                isScrolled = false;
                break;
            // Leaves isScrolled as it was; the next Began clears it.
            case Type::Canceled:
                break;
        }
    });
}

void ReaderInfos::bindRows() {
    if (infoList == nullptr) {
        return;
    }
    for (engine::Node* child : infoList->getChildren()) {
        if (auto* turn = dynamic_cast<TurnBtn*>(child)) {
            turn->initCsbNode();
        } else if (auto* toggle = dynamic_cast<EnableBtn*>(child)) {
            toggle->initCsbNode();
        } else if (auto* select = dynamic_cast<SelectBtn*>(child)) {
            select->initCsbNode();
        }
        if (auto* row = dynamic_cast<ItemsNode*>(child)) {
            // The handler holds its own copy of the name, by which onRowClick can tell the rows
            // apart.
            row->setBtnBack([this, name = row->getName(), row](engine::Node* widget) {
                onRowClick(name, row, widget);
            });
        }
    }
}

void ReaderInfos::onEnter() {
    RFLayer::onEnter();
    // Leaving the page stopped the rotation of a read still under way.
    if (isLoading) {
        // initWithUUID cannot do this: with isLoading set, getDeviceInfos returns before it starts
        // the turning.
        reader_pages::startTurning(reader_pages::refreshButton(this));
    }
    clockOffered = false;
    initWithUUID(reader_pages::connectedUUID());
}

void ReaderInfos::onExit() {
    RFLayer::onExit();
}

void ReaderInfos::initWithUUID(const std::string& uuid) {
    initWithScannerInfo(*BLEReceiver::getInstance()->getScanner(uuid));
    getDeviceInfos();
}

// Works on its own copy of the record and refills all rows, so it can run after each reply, while
// other values are still old. With btStatus set, batteryLevel 85 gives "85%"; without it the
// battery text is empty, so no old level shows. An autoOffTime of 30 gives "30 s".
void ReaderInfos::initWithScannerInfo(ScannerInfo info) {
    engine::ScrollView* list = infoList;
    const std::string state = text(info.btStatus ? "ConnectStateYes" : "ConnectStateNo");
    const std::string battery = info.btStatus ? std::to_string(info.batteryLevel) + "%" : "";
    const std::string autoOff = std::to_string(info.autoOffTime) + " s";
    const std::string lastNumber = std::to_string(info.lastTagNumber);
    const std::string clock = scanner_values::clockText(info.dateTime);
    const std::string address = scanner_values::addressText(info.btAddress);
    // Any value but 1 is shown as Celsius.
    const bool fahrenheit = info.temperatureUnit == 1;
    const std::string unit = fahrenheit ? "°F" : "°C";

    // Captions name the setting; its state is the control's alone.
    fillRow(list, "PIN", "PINCODE", &info.pinCode);
    fillRow(list, "Time", "Caption_ScannerClock", &clock);
    hideArrow(list, "Time");
    fillRow(list, "Name", "DeviceName", &info.deviceName);
    fillRow(list, "State", "BTStatuse", &state);
    fillRow(list, "Sound", "Caption_Sound", nullptr);
    setToggle(list, "Sound", info.soundEnable);
    fillRow(list, "Address", "BLEAddress", &address);
    fillRow(list, "RFBoard", "RFBoard", &info.hardwareVersion2);
    fillRow(list, "Battery", "BatteryLevel", &battery);
    // It opens a page, so it keeps its chevron.
    fillRow(list, "AutoOff", "AutoShutOff", &autoOff);
    fillRow(list, "MainBoard", "MainBoard", &info.hardwareVersion);
    // The row of the last tag number is captioned by this id.
    fillRow(list, "LastNumber", "HardwareVersion", &lastNumber);
    fillRow(list, "Temperature", "Caption_TemperatureUnit", &unit);
    hideArrow(list, "Temperature");
    showUnitSwitch(list, fahrenheit);
    fillRow(list, "BuildNumber", "BuildNumber", &info.firmwareVersion2);
    fillRow(list, "WriteEnable", "Caption_SaveToMemory", nullptr);
    setToggle(list, "WriteEnable", info.writeEnable);
    fillRow(list, "SystermVersion", "SystermVersion", &info.firmwareVersion);
}

void ReaderInfos::getDeviceInfos() {
    const std::string uuid = reader_pages::connectedUUID();
    if (uuid.empty()) {
        ReaderLayer::disconnectWarnning();
        return;
    }
    const MemoryScene* memory = MemoryScene::getInstance();
    // A refresh during a read or a memory download is ignored without a message. MemoryScene may
    // not exist, hence the null test.
    if (isLoading || (memory != nullptr && memory->isDownloading)) {
        return;
    }
    hasRequestedInfos = true;
    reader_pages::startTurning(reader_pages::refreshButton(this));

    // Installed before the first request goes out, so that no reply can come before its handler.
    BLEReceiver::getInstance()->setGetScannerInfo([this](ScannerInfo* record, char code) {
        initWithScannerInfo(*record);
        if (code == kClockRequestCode) {
            offerClockSync(*record);
        }
        if (code == kLastRequestCode) {
            updataEnd();
        }
    });
    // Set before the sends: a request that fails at once calls back during its send, and setting
    // the lock afterwards would undo that release and block later reads.
    isLoading = true;

    // A failed request frees the lock so that a new read may start; the
    // replies themselves arrive through the handler above.
    const auto failed = [this](bool ok) {
        if (!ok) {
            isLoading = false;
        }
    };
    BLESender* sender = BLESender::getInstance();
    sender->sendGetBatteryLevel(uuid, failed);
    sender->sendGetBTStatus(uuid, failed);
    sender->sendGetBTAddress(uuid, failed);
    sender->sendGetBTPinCode(uuid, failed);
    sender->sendGetWriteEnable(uuid, failed);
    sender->sendGetDateAndTime(uuid, failed);
    sender->sendGetFirmwareVersion(uuid, failed);
    sender->sendGetHardwareVersion(uuid, failed);
    sender->sendGetSoundStatus(uuid, failed);
    sender->sendGetAutoOffTimer(uuid, failed);
    sender->sendGetDeviceName(uuid, failed);
    // Has to stay the last request, since its reply ends the read; one added after it would be
    // answered when the button has stopped and the lock is open.
    sender->sendGetTemperatureDiaplayUnit(uuid, failed);
}

// Only here does a read that went well give up the lock, so getDeviceInfos can run again.
void ReaderInfos::updataEnd() {
    isLoading = false;
    reader_pages::stopTurning(reader_pages::refreshButton(this));
}

void ReaderInfos::updateConnect(bool connected) {
    // The flag is written through this pointer, not into the copy that initWithScannerInfo takes.
    ScannerInfo* record = BLEReceiver::getInstance()->getScanner(reader_pages::connectedUUID());
    record->isConnected = connected;
    initWithScannerInfo(*record);
}

void ReaderInfos::onConnectionChange(bool connected) {
    if (connected) {
        return;
    }
    // Closes this page and a page opened over it, whichever page shows.
    SceneControl* control = SceneControl::getInstance();
    // Read before the first jumpBack, which changes the current page. With another page on top,
    // the first jump closes that one and the second closes this page; otherwise one jump is
    // enough.
    const RFLayer* current = control->getCurrectLayer();
    control->jumpBack();
    if (current != this) {
        control->jumpBack();
    }
    MainScene* main = MainScene::getInstance();
    // A wait begun before the connection was lost may get no answer, so the flag and the loading
    // node are cleared here rather than left to its reply.
    main->isWaiting = false;
    main->removeChildByName(Loading::kName);
}
