#include "pages/reader/bt_item.h"

BTItem::~BTItem() = default;

void BTItem::initCsbNode() {}

engine::Node::ClickCallback BTItem::onLocateClickCallback(const std::string& /*callbackName*/) {
    return {};
}

void BTItem::setConnectState(bool /*connected*/) {}

void BTItem::setBatteryLevel(int /*level*/, bool /*low*/) {}

void BTItem::setMemoryWarnning() {}
