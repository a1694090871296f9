#pragma once

// The whole app started headless against simulated scanners: a real
// settings store in a temp dir, the resources of the repository, the
// in-process Java bridge with the simulated radio as MyBluetooth, and a
// phone clock that reads 5 March 2024, 09:07:02. Time passes only through
// `run`.
//
// The app's objects are process-wide singletons, so a test binary starts
// the app once; every test after the first finds it again and `TearDown`
// puts back what a test changes (link, pages, dialogs, page stack).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/app_delegate.h"
#include "app/app_reset.h"
#include "app/main_scene.h"
#include "app/scene_control.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/local_time.h"
#include "engine/node.h"
#include "engine/settings_store.h"
#include "engine/touch.h"
#include "engine/widgets/button.h"
#include "engine/widgets/widget.h"
#include "link/ble_handler.h"
#include "link/public_ref.h"
#include "link/zet_bluetooth.h"
#include "pages/reader/reader_infos.h"
#include "pages/reader/reader_layer.h"
#include "protocol/ble_receiver.h"
#include "protocol/ble_sender.h"
#include "sim/simulated_radio.h"
#include "text/language_csv_reader.h"
#include "views/my_scroll_view.h"
#include "views/rf_layer.h"

namespace pages_test {

inline const engine::LocalTime kPhoneTime{2024, 3, 5, 9, 7, 2};

class AppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "vantrel-pages-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        engine::FileUtils::getInstance()->setWritablePath(dir_.string() + "/");
        engine::FileUtils::getInstance()->setSearchPaths({VANTREL_RESOURCE_DIR});
        engine::SettingsStore::resetInstance();
        engine::setLocalTimeSource([] { return kPhoneTime; });
        engine::Director::getInstance()->setFrameSize(engine::Size{720, 1280});
        radio = std::make_unique<sim::SimulatedRadio>();
    }

    void TearDown() override {
        putBack();
        radio.reset();
        engine::setLocalTimeSource({});
        engine::SettingsStore::resetInstance();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // Launches the app the first time; later tests of the binary find it
    // running. True when this call launched it.
    bool startApp() {
        static bool launched = false;
        const bool first = !launched;
        if (first) {
            launched = true;
            EXPECT_TRUE(app().onLaunch());
        }
        // The scanner list and the memory page come one second after start.
        run(1.1f);
        return first;
    }

    static AppDelegate& app() {
        static AppDelegate delegate;
        return delegate;
    }

    static void run(float seconds) { engine::Director::getInstance()->advance(seconds); }
    static void tick() { engine::Director::getInstance()->tick(1.0f / 30.0f); }

    sim::SimulatedScanner& addScanner(const std::string& uuid, const std::string& name) {
        return radio->addScanner(sim::defaultScannerState(uuid, name));
    }

    // Puts the scanner's clock `offsetSeconds` after the phone's (before it
    // when negative); it runs on from there with the simulation.
    void setScannerClock(sim::SimulatedScanner& scanner, int offsetSeconds = 0) const {
        const engine::LocalTime now = engine::getLocalTime();
        scanner.state().clockSeconds = sim::clockSecondsOf({now.year % 100, now.month, now.day,
                                                            now.hour, now.minute, now.second}) +
                                       offsetSeconds;
        scanner.state().clockSetAt = radio->events().now();
    }

    // Clicks a widget the way a finger would; false when it did not click.
    static bool click(engine::Node* widget) {
        auto* target = dynamic_cast<engine::Widget*>(widget);
        return target != nullptr && engine::TouchDispatcher::getInstance()->clickWidget(target);
    }

    // A finger put down at `from`, moved to `to` in `steps` moves, and
    // lifted there unless `release` is false (the touch stays down).
    static void drag(const engine::Vec2& from, const engine::Vec2& to, int steps = 5,
                     bool release = true) {
        engine::TouchDispatcher* touches = engine::TouchDispatcher::getInstance();
        touches->touchBegan(kFinger, from);
        for (int i = 1; i <= steps; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(steps);
            touches->touchMoved(
                kFinger, engine::Vec2{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
        }
        if (release) {
            touches->touchEnded(kFinger, to);
        }
    }
    static void lift(const engine::Vec2& at) {
        engine::TouchDispatcher::getInstance()->touchEnded(kFinger, at);
    }

    static MainScene* mainScene() { return MainScene::getInstance(); }
    static RFLayer* currentPage() { return SceneControl::getInstance()->getCurrectLayer(); }

    static void selectTab(const char* name) {
        mainScene()->btnClick(mainScene()->getTabBar()->childNamed<engine::Button>(name));
    }

    // The main scene's children named `name` (dialogs, busy indicator).
    static std::vector<engine::Node*> childrenNamed(const std::string& name) {
        std::vector<engine::Node*> found;
        for (engine::Node* child : mainScene()->getChildren()) {
            if (child->getName() == name) {
                found.push_back(child);
            }
        }
        return found;
    }

    static std::string text(const char* id) {
        return LanguageCsvReader::getInstance()->getLanguageTextByID(id);
    }

    // Connects the scanner from the link manager's side, as a page would.
    void connect(const std::string& uuid) {
        BLEHandler::getInstance()->connectDevice(uuid);
        run(0.5f);
        ASSERT_EQ(BLEHandler::getInstance()->getConnectedUUID(), uuid);
    }

    std::unique_ptr<sim::SimulatedRadio> radio;

  private:
    static constexpr int kFinger = 7;

    // What a test leaves behind that the next one must not find.
    void putBack() {
        if (mainScene() == nullptr) {
            return;
        }
        // In the foreground, so the disconnection is reported at once.
        PublicRef::reset();
        BLEHandler* handler = BLEHandler::getInstance();
        const std::string connected = handler->getConnectedUUID();
        if (!connected.empty()) {
            handler->disconnectDevice(connected);
        }
        run(0.1f);
        radio->events().clear();
        resetAppSingletons();
    }

    std::filesystem::path dir_;
};

}  // namespace pages_test
