#include "pages/reader/bt_item.h"

#include "engine/director.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/loading_bar.h"
#include "engine/widgets/text.h"
#include "link/ble_handler.h"
#include "pages/reader/reader_layer.h"

namespace {

constexpr engine::Color4B kConnectedGreen{34, 226, 52, 255};
constexpr engine::Color4B kInactiveGrey{172, 172, 172, 255};
constexpr engine::Color4B kBluetoothBlue{67, 118, 225, 255};
constexpr engine::Color4B kLowBatteryRed{225, 65, 65, 255};
constexpr engine::Color4B kMemoryFullRed{255, 0, 0, 255};

}  // namespace

BTItem::~BTItem() = default;

void BTItem::initCsbNode() {
    const engine::Node* board = getChildByName("ReaderBoard");
    const float height = board != nullptr ? board->getContentSize().height : 0;
    setContentSize(engine::Size{engine::Director::getInstance()->getWinSize().width, height});
    nameText = dynamic_cast<engine::Text*>(getChildByName("Text_2"));
    connectBtn = dynamic_cast<engine::Button*>(getChildByName("Btn_Connect"));
    bluetoothIcon = dynamic_cast<engine::ImageView*>(getChildByName("img_Bluetooth_8"));
    setConnectState(false);
}

engine::Node::ClickCallback BTItem::onLocateClickCallback(const std::string& callbackName) {
    if (callbackName != "btnClick") {
        return {};
    }
    return [this](engine::Node* /*sender*/) { onClick(); };
}

void BTItem::onClick() {
    // Connecting or disconnecting may rebuild the list, and this row with it.
    engine::RefPtr<BTItem> keep(this);
    if (connectBtn != nullptr && connectBtn->isBright()) {
        // Asked for: the page tells of it quietly, not as a warning.
        ReaderLayer::getInstance()->noteDisconnectAsked(
            uuid, nameText != nullptr ? nameText->getString() : std::string());
        BLEHandler::getInstance()->disconnectDevice(uuid);
    } else {
        BLEHandler::getInstance()->connectDevice(uuid);
    }
}

void BTItem::setConnectState(bool connected) {
    if (connectBtn != nullptr) {
        connectBtn->setBright(connected);
    }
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
    auto* bar = battery != nullptr
                    ? dynamic_cast<engine::LoadingBar*>(battery->getChildByName("LoadingBar"))
                    : nullptr;
    if (bar == nullptr) {
        return;
    }
    bar->setPercent(static_cast<float>(level));
    bar->setColor(low ? kLowBatteryRed : kConnectedGreen);
}

void BTItem::setMemoryWarnning() {
    if (engine::Node* memory = getChildByName("img_MemoryCard")) {
        memory->setColor(kMemoryFullRed);
    }
}
