/*
 * Looks the main scene up on each call and passes the request on; when the scene cannot be made,
 * the request is dropped.
 */
#include "app/scene_control.h"

#include "app/main_scene.h"

SceneControl* SceneControl::getInstance() {
    // Made on the first call and never released, so pages may keep the pointer.
    static SceneControl* const instance = [] {
        auto* control = new SceneControl();
        control->init();
        return control;  // its first reference is the singleton's own
    }();
    return instance;
}

void SceneControl::replaceLayer(RFLayer* page) {
    if (MainScene* scene = MainScene::getInstance()) {
        scene->replaceLayer(page);
    }
}

void SceneControl::jumpToLayer(RFLayer* page) {
    if (MainScene* scene = MainScene::getInstance()) {
        scene->jumpToLayer(page);
    }
}

void SceneControl::jumpBack() {
    if (MainScene* scene = MainScene::getInstance()) {
        scene->jumpBack();
    }
}

RFLayer* SceneControl::getCurrectLayer() {
    MainScene* scene = MainScene::getInstance();
    // Also null while the scene has not shown a page yet.
    return scene != nullptr ? scene->getCurrectLayer() : nullptr;
}
