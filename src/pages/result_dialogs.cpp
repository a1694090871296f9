/*
 * Builds the messages from one layout, centres them and adds them to the main scene, whose
 * isWaiting flag marks the app as busy. showBusy sets the flag and a message's close callback
 * clears it. closeBusyAndMessage only removes the views and does not write the flag itself.
 */
#include "pages/result_dialogs.h"

#include "app/main_scene.h"
#include "engine/layout/layout_loader.h"
#include "text/language_csv_reader.h"
#include "views/loading.h"
#include "views/view_helpers.h"
#include "views/warnning_view.h"

namespace result_dialogs {

namespace {

constexpr int kDialogZOrder = 2;

WarnningView* createResult(const char* textId) {
    WarnningView* view = WarnningView::createWarnningView(kResultLayout);
    if (view == nullptr) {
        return nullptr;
    }
    view->setNotice(textId);
    view->callBack = [](bool /*confirmed*/) { MainScene::getInstance()->isWaiting = false; };
    return view;
}

void show(WarnningView* view) {
    // A layout that could not be loaded arrives here as null, and then no message appears.
    if (view == nullptr) {
        return;
    }
    view_helpers::placeAtWindowCentre(view);
    MainScene::getInstance()->addChild(view, kDialogZOrder);
}

}  // namespace

void showSuccess() {
    show(createResult("SetSuccess"));
}

void showNoData() {
    showMessage("NoData");
}

void showMessage(const char* textId) {
    show(createResult(textId));
}

void showFailure() {
    show(createResult("SetFail"));
}

void showBusy() {
    auto* busy = dynamic_cast<Loading*>(
        engine::LayoutLoader::getInstance()->createNode(Loading::kLayoutFile));
    if (busy != nullptr) {
        busy->initCsbNode();
        view_helpers::placeAtWindowCentre(busy);
        MainScene::getInstance()->addChild(busy, kDialogZOrder);
    }
    // Set even when the indicator could not be created, so the busy state does not depend on its
    // picture.
    MainScene::getInstance()->isWaiting = true;
}

void closeBusyAndMessage() {
    MainScene* scene = MainScene::getInstance();
    scene->removeChildByName(Loading::kName);
    scene->removeChildByName(WarnningView::kName);
}

}  // namespace result_dialogs
