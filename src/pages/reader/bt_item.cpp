/*
 * Drives one row of the scanner list through three states: not connected, connecting and
 * connected. onBoardTouch marks a touch that scrolled the list; onClick drops such taps and
 * otherwise asks BLEHandler to connect or disconnect. Connecting starts a timer, and the row
 * leaves that state only through setConnectState, which onConnectWaitOver also calls when the time
 * is up. The button's brightness holds whether the row is connected, and onClick and
 * setBatteryLevel read it there.
 */
#include "pages/reader/bt_item.h"

#include <cmath>
#include <string>

#include "engine/director.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/loading_bar.h"
#include "engine/widgets/text.h"
#include "link/ble_handler.h"
#include "pages/reader/reader_layer.h"
#include "pages/reader/reader_page_helpers.h"
#include "text/fill_text.h"
#include "text/language_csv_reader.h"
#include "views/toast.h"

namespace {

constexpr engine::Color4B kConnectedGreen{34, 226, 52, 255};
constexpr engine::Color4B kInactiveGrey{172, 172, 172, 255};
constexpr engine::Color4B kBluetoothBlue{67, 118, 225, 255};
constexpr engine::Color4B kLowBatteryRed{225, 65, 65, 255};
constexpr engine::Color4B kMemoryFullRed{255, 0, 0, 255};

constexpr engine::Color4B kOnAccent{255, 255, 255, 255};
constexpr engine::Color4B kAccentText{20, 112, 204, 255};

std::string text(const char* id) {
    return LanguageCsvReader::getInstance()->getLanguageTextByID(id);
}

}  // namespace

BTItem::~BTItem() = default;

void BTItem::initCsbNode() {
    const engine::Node* board = getChildByName("ReaderBoard");
    const float height = board != nullptr ? board->getContentSize().height : 0;
    setContentSize(engine::Size{engine::Director::getInstance()->getWinSize().width, height});
    nameText = childNamed<engine::Text>("Text_2");
    connectBtn = childNamed<engine::Button>("Btn_Connect");
    bluetoothIcon = childNamed<engine::ImageView>("img_Bluetooth_8");
    if (auto* tapArea = childNamed<engine::Widget>("ReaderBoard")) {
        tapArea->addTouchEventListener(
            [this](engine::Node* /*sender*/, engine::Widget::TouchEventType type) {
                onBoardTouch(static_cast<int>(type));
            });
    }
    // Comes last, as it needs the button and icon bound above; it gives the row its first texts
    // and colours.
    setConnectState(false);
}

void BTItem::onBoardTouch(int type) {
    // The row lies in a list: a finger that scrolled it has not tapped it.
    const engine::Node* list = getParent();
    const float y = list != nullptr ? list->getPositionY() : 0;
    const auto event = static_cast<engine::Widget::TouchEventType>(type);
    if (event == engine::Widget::TouchEventType::Began) {
        touchStartY = y;
        touchMoved = false;
    } else if (std::fabs(y - touchStartY) > kDragDistance) {
        // With the list at 100 on Began, 115 is 15 away and still a tap, 125 is 25 away and a
        // scroll. The mark stays, even if the list comes back, until the next Began or until
        // onClick uses it up.
        touchMoved = true;
    }
}

engine::Node::ClickCallback BTItem::onLocateClickCallback(const std::string& callbackName) {
    if (callbackName != "btnClick") {
        return {};
    }
    return [this](engine::Node* /*sender*/) { onClick(); };
}

void BTItem::onClick() {
    // The button lies on the row: one tap reaches both, and counts once.
    const unsigned long long frame = engine::Director::getInstance()->getFrameCount();
    if (frame == lastClickFrame) {
        return;
    }
    // Stored before the scroll test: the first callback clears touchMoved, so a second one in the
    // same frame must stop at the frame test or it would count as a tap.
    lastClickFrame = frame;
    if (touchMoved) {
        touchMoved = false;
        return;
    }
    // The button is disabled while connecting, but the row itself can still be tapped; this stops
    // a second request.
    if (connecting) {
        return;
    }
    // Connecting or disconnecting may rebuild the list, and this row with it.
    engine::RefPtr<BTItem> keep(this);
    if (connectBtn != nullptr && connectBtn->isBright()) {
        // Asked for: the page tells of it quietly, not as a warning.
        ReaderLayer::getInstance()->noteDisconnectAsked(
            uuid, nameText != nullptr ? nameText->getString() : std::string());
        BLEHandler::getInstance()->disconnectDevice(uuid);
    } else {
        // Shown before the request, so that a report arriving during connectDevice can end the
        // wait; the other order would put the row back to connecting after it.
        showConnecting();
        BLEHandler::getInstance()->connectDevice(uuid);
    }
}

void BTItem::showConnecting() {
    connecting = true;
    setStateText(text("Row_Connecting"));
    if (engine::Node* spinner = getChildByName("img_Connecting")) {
        spinner->setVisible(true);
        reader_pages::startTurning(spinner);
    }
    if (bluetoothIcon != nullptr) {
        bluetoothIcon->setVisible(false);
    }
    if (connectBtn != nullptr) {
        connectBtn->setEnabled(false);
    }
    scheduleOnce([this](float /*dt*/) { onConnectWaitOver(); }, kConnectWait, kConnectWaitKey);
}

void BTItem::onConnectWaitOver() {
    const std::string failed = text("Row_ConnectFailed");
    // setConnectState writes the "not connected" text, so the failure text has to follow it.
    setConnectState(false);
    setStateText(failed);
    Toast::show(failed);
}

void BTItem::setStateText(const std::string& value) {
    if (auto* state = childNamed<engine::Text>("Text_State")) {
        state->setString(value);
    }
}

void BTItem::setConnectState(bool connected) {
    connecting = false;
    // Without this, a wait already answered would run out later and turn a connected row back to
    // not connected.
    unschedule(kConnectWaitKey);
    if (engine::Node* spinner = getChildByName("img_Connecting")) {
        reader_pages::stopTurning(spinner);
        spinner->setVisible(false);
    }
    if (bluetoothIcon != nullptr) {
        bluetoothIcon->setVisible(true);
    }
    if (connectBtn != nullptr) {
        connectBtn->setBright(connected);
        connectBtn->setEnabled(true);
        connectBtn->setTitleText(text(connected ? "Btn_DisconnectRow" : "Btn_ConnectRow"));
        connectBtn->setTitleColor(connected ? kAccentText : kOnAccent);
    }
    setStateText(text(connected ? "ConnectStateYes" : "ConnectStateNo"));
    // Battery and memory get their plain colour again here, so the reds of setBatteryLevel and
    // setMemoryWarnning have to be set after this call.
    const engine::Color4B& symbols = connected ? kConnectedGreen : kInactiveGrey;
    if (engine::Node* battery = getChildByName("battery")) {
        for (engine::Node* part : battery->getChildren()) {
            part->setColor(symbols);
        }
    }
    if (engine::Node* memory = getChildByName("img_MemoryCard")) {
        memory->setColor(symbols);
    }
    if (bluetoothIcon != nullptr) {
        bluetoothIcon->setColor(connected ? kBluetoothBlue : kInactiveGrey);
    }
}

void BTItem::setBatteryLevel(int level, bool low) {
    engine::Node* battery = getChildByName("battery");
    auto* bar =
        battery != nullptr ? battery->childNamed<engine::LoadingBar>("LoadingBar") : nullptr;
    if (bar == nullptr) {
        return;
    }
    bar->setPercent(static_cast<float>(level));
    bar->setColor(low ? kLowBatteryRed : kConnectedGreen);
    // Only a connected row tells the level in words: 80 fills the bar to 80 percent and puts "80"
    // into the text.
    if (connectBtn != nullptr && connectBtn->isBright()) {
        setStateText(fillText(text("Row_ConnectedBattery"), {std::to_string(level)}));
    }
}

void BTItem::setMemoryWarnning() {
    if (engine::Node* memory = getChildByName("img_MemoryCard")) {
        memory->setColor(kMemoryFullRed);
    }
}
