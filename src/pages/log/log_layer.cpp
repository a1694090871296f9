#include "pages/log/log_layer.h"

#include "app/layout_root.h"

namespace {
LOGLayer* instance = nullptr;
}

LOGLayer* LOGLayer::getInstance() {
    return loadSingletonPage(instance, kLayoutFile);
}

void LOGLayer::initCsbNode() {
    RFLayer::initCsbNode();
}
