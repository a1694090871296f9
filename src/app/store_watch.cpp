#include "app/store_watch.h"

#include <cstddef>
#include <optional>

#include "app/main_scene.h"
#include "app/store_notice.h"
#include "engine/director.h"
#include "engine/settings_store.h"
#include "pages/log/log_layer.h"
#include "pages/log/stored_log.h"

namespace store_watch {

namespace {

// The timers' target.
const int kTarget = 0;
constexpr const char* kRecoveredKey = "StoreRecovered";
constexpr const char* kCheckKey = "OwedStoreCheck";

// The rebuilds of the app's store told so far.
std::size_t told = 0;

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

void tellRecovery() {
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    if (store->recoveryCount() == told) {
        return;
    }
    told = store->recoveryCount();
    std::optional<std::size_t> kept;
    if (LOGLayer* log = LOGLayer::receivingLiveTags()) {
        kept = log->storeRecovered();
    }
    showStoreRecoveryNotice(MainScene::getInstance(), kept);
}

void pollOwedCheck() {
    // Once the first frame is drawn: the check never holds it up.
    if (engine::Director::getInstance()->getFrameCount() == 0) {
        return;
    }
    if (engine::SettingsStore::getInstance()->pollOwedCheck()) {
        scheduler()->unschedule(kCheckKey, &kTarget);
    }
}

}  // namespace

void prepareStore() {
    stored_log::registerWithStore();
    engine::SettingsStore::setOpenCheck(engine::SettingsStore::OpenCheck::DeferredWhenClean);
}

void start(MainScene* scene) {
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    // Opening the store (before or while the pages loaded) may have had to
    // rebuild a damaged file.
    showStoreRecoveryNotice(scene);
    told = store->recoveryCount();
    // Called inside the store call that found the damage: told on the next
    // tick, when the page's own read is over.
    store->setRecoveredBack([] {
        scheduler()->scheduleOnce([](float /*dt*/) { tellRecovery(); }, &kTarget, 0, kRecoveredKey);
    });
    if (store->isCheckOwed()) {
        scheduler()->schedule([](float /*dt*/) { pollOwedCheck(); }, &kTarget, kCheckPollInterval,
                              engine::Scheduler::kRepeatForever, kCheckPollInterval, kCheckKey);
    }
}

}  // namespace store_watch
