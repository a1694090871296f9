#include "app/app_delegate.h"

#include <memory>

#include "app/layout_health.h"
#include "app/main_scene.h"
#include "app/store_watch.h"
#include "engine/director.h"
#include "engine/log/log.h"
#include "engine/scene.h"
#include "engine/settings_store.h"
#include "link/ble_handler.h"
#include "link/public_ref.h"
#include "pages/log/log_layer.h"
#include "pages/memory/csv_export.h"
#include "pages/reader/reader_layer.h"
#include "protocol/tag_data.h"

bool AppDelegate::onLaunch() {
    // Before anything opens the store: should its file be damaged, the log
    // keeps its whole records.
    store_watch::prepareStore();
    layout_health::reportBrokenLayouts();

    // The drawing surface and its window belong to the host, which makes
    // them before calling here; the app states what it asks of the surface,
    // names a view where the host gave none (a plain record: only a host's
    // window has a frame), and chooses its design area.
    engine::Director* director = engine::Director::getInstance();
    director->setSurfaceAttributes(engine::SurfaceAttributes{8, 8, 8, 8, 24, 8, 0});
    if (director->getView() == nullptr) {
        director->setView(engine::View::create("Vantrel", engine::Rect{{0, 0}, {960, 640}}, 1.0f));
    }
    const engine::Size frame = director->getFrameSize();
    if (frame.width > 0 && frame.height > 0) {
        director->setDesignResolutionSize(
            engine::Size{kDesignWidth, kDesignWidth * frame.height / frame.width});
    }
    director->setDisplayStats(false);
    director->setAnimationInterval(kFrameInterval);

    MainScene* mainScene = MainScene::getInstance();
    if (mainScene == nullptr) {
        return false;
    }
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(mainScene);
    director->runWithScene(scene);
    return true;
}

void AppDelegate::onEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    PublicRef::backGround() = true;
    // A phone may stop the app at any time from here on; with the WAL copied
    // in, the main file alone is then a complete copy of the settings.
    if (!engine::SettingsStore::getInstance()->checkpoint()) {
        engine::log::warning("the settings could not be checkpointed");
    }
}

void AppDelegate::onEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    PublicRef::backGround() = false;
    if (ReaderLayer* readers = ReaderLayer::getInstance()) {
        readers->catchUpWithTheLink();
        readers->isUpdating = false;
        readers->updateDevice();
    }
    BLEHandler::getInstance()->willEnterForeground();
    // Tags whose writes failed while the storage was full get their chance.
    LOGLayer* log = LOGLayer::getInstance();
    if (log != nullptr && !log->retryUnsaved()) {
        // They keep waiting; the page told of them when they failed.
        engine::log::warning("tags from failed writes still wait for room");
    }
}

void vantrelAppEntry() {
    engine::log::info("native library loaded, creating the application");
    engine::Application::setInstance(std::make_unique<AppDelegate>());
}
