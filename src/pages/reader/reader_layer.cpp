#include "pages/reader/reader_layer.h"

#include "app/layout_root.h"

namespace {
ReaderLayer* instance = nullptr;
}

ReaderLayer* ReaderLayer::getInstance() {
    const bool first = instance == nullptr;
    ReaderLayer* page = loadSingletonPage(instance, kLayoutFile);
    if (first && page != nullptr) {
        page->setConnectBack({});
    }
    return page;
}

ReaderLayer::~ReaderLayer() = default;

void ReaderLayer::onEnter() {
    RFLayer::onEnter();
}

void ReaderLayer::onExit() {
    RFLayer::onExit();
}

void ReaderLayer::update(float /*dt*/) {}

void ReaderLayer::initCsbNode() {
    RFLayer::initCsbNode();
}

void ReaderLayer::updateDevice() {}

void ReaderLayer::addOneDevice(const std::string& /*name*/, const std::string& /*uuid*/,
                               bool /*connected*/) {}

void ReaderLayer::disconnectWarnning() {}
