#include "pages/memory/memory_scene.h"

#include "app/layout_root.h"

namespace {
MemoryScene* instance = nullptr;
}

MemoryScene* MemoryScene::getInstance() {
    return loadSingletonPage(instance, kLayoutFile);
}

void MemoryScene::initCsbNode() {
    RFLayer::initCsbNode();
}

void MemoryScene::onEnter() {
    RFLayer::onEnter();
}

void MemoryScene::connectedOfUUID(std::string /*id*/) {}

void MemoryScene::getTags() {}

void MemoryScene::readNewTag(TagData& /*tag*/) {}

bool MemoryScene::checkIn(TagData& /*tag*/) {
    return false;
}

void MemoryScene::noDataWarnning() {}

void MemoryScene::deleteWaitting() {}
