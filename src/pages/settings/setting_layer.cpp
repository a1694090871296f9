#include "pages/settings/setting_layer.h"

#include "app/layout_root.h"

namespace {
SettingLayer* instance = nullptr;
}

SettingLayer* SettingLayer::getInstance() {
    return loadSingletonPage(instance, kLayoutFile);
}

void SettingLayer::initCsbNode() {
    RFLayer::initCsbNode();
}
