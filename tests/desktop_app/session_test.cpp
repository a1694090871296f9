/*
 * Presses session keys, steps frames and then checks what the app, the link handler and the
 * simulated scanner report. The tests share the one session that SessionEnvironment started, so a
 * connection made in one test may still stand in the next. Before each test the fixture only
 * brings the app to the foreground and empties the told lines. Waits are simulated: run() steps
 * frames through the session instead of sleeping.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/main_scene.h"
#include "desktop/app/desktop_session.h"
#include "desktop/app/simulated_phone.h"
#include "desktop_app/support/session_environment.h"
#include "engine/director.h"
#include "engine/settings_store.h"
#include "engine/widgets/button.h"
#include "link/ble_handler.h"
#include "link/public_ref.h"
#include "pages/memory/memory_scene.h"
#include "pages/reader/reader_infos.h"
#include "text/language_csv_reader.h"

namespace {

using desktop::SessionKey;
using desktop_test::SessionEnvironment;

desktop::DesktopSession& session() {
    return SessionEnvironment::session();
}

void run(float seconds) {
    SessionEnvironment::run(seconds);
}

// Searches the lines told since SetUp last cleared them; a substring is enough.
bool toldSomething(const std::string& part) {
    const auto& told = SessionEnvironment::told();
    return std::any_of(told.begin(), told.end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    });
}

class Session : public ::testing::Test {
  protected:
    void SetUp() override {
        // Has to come first: session() dereferences a pointer that stays null when the temp
        // directory could not be made, and this assert ends the test before that.
        ASSERT_TRUE(SessionEnvironment::started());
        // A test that stops between its two Background presses leaves the shared session in the
        // background, where the app's loop stands still.
        if (session().isInBackground())
            session().enterForeground();
        SessionEnvironment::told().clear();
    }
    static BLEHandler* handler() { return BLEHandler::getInstance(); }
    static void connectFirst() {
        run(1.5f);
        ASSERT_FALSE(handler()->devices.empty());
        // A connection left by an earlier test is reused; otherwise the first scanner found during
        // the 1.5 s above is connected.
        if (handler()->getConnectedUUID().empty())
            handler()->connectDevice(handler()->devices.front().uuid);
        run(1.0f);
        ASSERT_FALSE(handler()->getConnectedUUID().empty());
        // A new connection starts the memory page's download and then the
        // read of the scanner's details; let both end so that only the
        // traffic a test causes is on the link.
        const auto busy = [] {
            return MemoryScene::getInstance()->isDownloading ||
                   ReaderInfos::getInstance()->isLoading;
        };
        // Waits at most 120 * 0.5 = 60 simulated seconds. The assert after the loop tells a
        // finished download from a wait that ran out.
        for (int i = 0; i < 120 && busy(); ++i)
            run(0.5f);
        ASSERT_FALSE(busy());
    }
};

TEST_F(Session, LaunchesOnTheLogTabInTheLanguageAskedForAndFindsTheScanners) {
    MainScene* scene = MainScene::getInstance();
    ASSERT_NE(scene->getSelectedTab(), nullptr);
    EXPECT_EQ(scene->getSelectedTab()->getName(), "Btn_LOG");
    // 3 is the language that SessionEnvironment::SetUp puts into the options.
    EXPECT_EQ(LanguageCsvReader::getLanguageType(), 3);
    EXPECT_EQ(engine::SettingsStore::getInstance()->getPath(),
              SessionEnvironment::dataDir() + "settings.db");
    run(2.0f);
    std::vector<std::string> names;
    for (const BLEInfo& info : handler()->devices)
        names.push_back(info.name);
    // Sorting makes the check independent of the order in which the scanners were found.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"Barn Scanner 1", "Field Reader 3", "Lesegerät Weide"}));
}

TEST_F(Session, BackgroundHoldsTheScannersFramesUntilTheAppIsBack) {
    connectFirst();
    session().press(SessionKey::Background);
    EXPECT_TRUE(session().isInBackground());
    EXPECT_TRUE(PublicRef::backGround());
    EXPECT_FALSE(engine::Director::getInstance()->isAnimating());
    // Compared for exact equality below: a stopped loop adds nothing to the total, so no tolerance
    // is needed.
    const double frozen = engine::Director::getInstance()->getTotalTime();

    // Emptied so that the count of 1 below can only come from the ReadTag press.
    handler()->heldFrames.clear();
    session().press(SessionKey::ReadTag);
    run(1.0f);
    EXPECT_EQ(engine::Director::getInstance()->getTotalTime(), frozen) << "the app's loop stops";
    EXPECT_EQ(handler()->heldFrames.size(), 1u) << "the scanner goes on; its tag waits";

    // The same key toggles back. No frame runs before the checks, so the return itself has to
    // empty the held frames.
    session().press(SessionKey::Background);
    EXPECT_FALSE(session().isInBackground());
    EXPECT_FALSE(PublicRef::backGround());
    EXPECT_TRUE(engine::Director::getInstance()->isAnimating());
    EXPECT_TRUE(handler()->heldFrames.empty());
    EXPECT_TRUE(toldSomething("background"));
}

TEST_F(Session, KeysActOnTheConnectedScannerAndSaySo) {
    connectFirst();
    const std::string uuid = handler()->getConnectedUUID();
    sim::SimulatedScanner* scanner = session().phone().radio().scanner(uuid);
    ASSERT_NE(scanner, nullptr);
    // The keys act on the phone's target, so the checks on `scanner` below mean something only if
    // it is that target.
    ASSERT_EQ(session().phone().target(), scanner);

    session().press(SessionKey::LowBattery);
    EXPECT_EQ(scanner->state().batteryLevel, desktop::SimulatedPhone::kLowBatteryLevel);
    // Read before the first MemoryFull press, which lowers the capacity to the number of records
    // stored. The second press has to bring this value back.
    const std::size_t capacity = scanner->state().memoryCapacity;
    session().press(SessionKey::MemoryFull);
    EXPECT_EQ(scanner->state().memoryCapacity, scanner->state().memory.size());
    session().press(SessionKey::MemoryFull);
    EXPECT_EQ(scanner->state().memoryCapacity, capacity) << "pressed again: room as before";
    session().press(SessionKey::DropLink);
    // Read without a frame in between: the link is down as soon as the key is pressed, before the
    // scan window can connect it again.
    EXPECT_FALSE(scanner->isConnected());
    EXPECT_TRUE(toldSomething(scanner->name() + " dropped the link"));
    // The scanner list opens a new scan window, which finds the scanner used
    // last and connects it again.
    run(1.0f);
    EXPECT_TRUE(scanner->isConnected());

    // Off and on again: the same scanner, though it is no longer connected.
    session().press(SessionKey::Power);
    EXPECT_FALSE(scanner->isPoweredOn());
    session().press(SessionKey::Power);
    EXPECT_TRUE(scanner->isPoweredOn());
    session().press(SessionKey::NextScanner);
    // Only a change of target is required; which scanner comes next is left open.
    EXPECT_NE(session().phone().target(), scanner);
}

TEST_F(Session, HelpOverlayTogglesOverTheApp) {
    // Help is a toggle, so the test relies on starting with it hidden, and the second press leaves
    // the shared session that way again.
    EXPECT_FALSE(session().isHelpShown());
    session().press(SessionKey::Help);
    EXPECT_TRUE(session().isHelpShown());
    engine::Node* overlay =
        engine::Director::getInstance()->getRunningScene()->getChildByName("desktop_keys_overlay");
    ASSERT_NE(overlay, nullptr);
    EXPECT_GT(overlay->getLocalZOrder(), MainScene::kTabBarZOrder);
    session().press(SessionKey::Help);
    EXPECT_FALSE(session().isHelpShown());
}

}  // namespace
