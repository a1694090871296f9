/*
 * Finds and animates the refresh button, builds notices that the caller still has to add to a
 * scene, and asks the link for the connected scanner. It keeps nothing between calls, and both
 * turning functions ignore null, so the result of refreshButton can go to them unchecked.
 */
#include "pages/reader/reader_page_helpers.h"

#include "engine/actions.h"
#include "engine/widgets/button.h"
#include "link/ble_handler.h"
#include "views/view_helpers.h"
#include "views/warnning_view.h"

namespace reader_pages {

namespace {
constexpr float kSecondsPerTurn = 1.0f;
constexpr float kFullTurn = 360.0f;
}  // namespace

engine::Button* refreshButton(engine::Node* page) {
    engine::Node* top = page != nullptr ? page->getChildByName("Top") : nullptr;
    return top != nullptr ? top->childNamed<engine::Button>("btnUpdate") : nullptr;
}

void startTurning(engine::Node* node) {
    if (node == nullptr) {
        return;
    }
    // Ends an earlier turn first; otherwise a second start would add another endless rotation to
    // the one still running.
    node->stopAllActions();
    node->runAction(
        engine::RepeatForever::create(engine::RotateBy::create(kSecondsPerTurn, kFullTurn)));
}

void stopTurning(engine::Node* node) {
    if (node == nullptr) {
        return;
    }
    node->stopAllActions();
    node->setRotation(0);
}

WarnningView* createNotice(const std::string& layoutFile, const std::string& infoId) {
    WarnningView* dialog = WarnningView::createWarnningView(layoutFile);
    if (dialog != nullptr) {
        dialog->setNotice(infoId);
        view_helpers::placeAtWindowCentre(dialog);
    }
    return dialog;
}

std::string connectedUUID() {
    return BLEHandler::getInstance()->getConnectedUUID();
}

}  // namespace reader_pages
