#include "pages/reader/reader_infos.h"

#include "app/layout_root.h"
#include "protocol/scanner_info.h"

namespace {
ReaderInfos* instance = nullptr;
}

ReaderInfos* ReaderInfos::getInstance() {
    return loadSingletonPage(instance, kLayoutFile);
}

ReaderInfos::~ReaderInfos() = default;

void ReaderInfos::onEnter() {
    RFLayer::onEnter();
}

void ReaderInfos::onExit() {
    RFLayer::onExit();
}

void ReaderInfos::initCsbNode() {
    RFLayer::initCsbNode();
}

void ReaderInfos::initWithUUID(const std::string& /*uuid*/) {}

void ReaderInfos::initWithScannerInfo(ScannerInfo /*info*/) {}

void ReaderInfos::getDeviceInfos() {}

void ReaderInfos::updataEnd() {
    isLoading = false;
}

void ReaderInfos::updateConnect(bool /*connected*/) {}

void ReaderInfos::showWaiting(std::function<void(bool)> /*callback*/) {}

void ReaderInfos::stopLoading(float /*dt*/) {}
