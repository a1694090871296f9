/*
 * Resets the shared link state first, then the pages, then the link and protocol objects, and
 * skips a page whose instance is null.
 */
#include "app/app_reset.h"

#include "app/main_scene.h"
#include "link/ble_handler.h"
#include "link/public_ref.h"
#include "link/zet_bluetooth.h"
#include "pages/reader/reader_infos.h"
#include "pages/reader/reader_layer.h"
#include "protocol/ble_receiver.h"
#include "protocol/ble_sender.h"

void resetAppSingletons() {
    PublicRef::reset();
    // Asking for the scene creates it if none exists yet; null means its layout could not be
    // loaded.
    if (MainScene* main = MainScene::getInstance()) {
        main->reset();
    }
    if (ReaderLayer* readers = ReaderLayer::getInstance()) {
        readers->reset();
    }
    if (ReaderInfos* infos = ReaderInfos::getInstance()) {
        infos->reset();
    }
    BLEHandler::getInstance()->reset();
    ZetBlueTooth::getInstance()->reset();
    BLESender::getInstance()->reset();
    BLEReceiver::getInstance()->reset();
}
