/*
 * Checks that live tags wait while the app is in the background and are delivered once it returns.
 * A simulated scanner is found and connected through the normal link code, then its tags travel to
 * BLEReceiver, whose handler is swapped for one that records each delivery. Scanning must come
 * before connecting, with virtual time run after each step so the link can settle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/director.h"
#include "link/ble_handler.h"
#include "link/public_ref.h"
#include "link/zet_bluetooth.h"
#include "protocol/ble_receiver.h"
#include "shell/support/app_fixture.h"
#include "sim/scanner_state.h"
#include "sim/tag_record.h"

namespace shell_test {
namespace {

// What the app looked like when a live tag reached the response handler.
struct Delivery {
    // Both flags are sampled inside the handler. Read after onEnterForeground() returns, they
    // would look the same whether the tag went out before or after the app had resumed.
    bool inBackground;
    bool animating;
    std::string uuid;
};

class Lifecycle : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // Named after the running test, so each test has its own scanner on the radio that the
        // whole program shares.
        uuid =
            "SIM-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
        scanner = &AppEnvironment::radio().addScanner(sim::defaultScannerState(uuid, "Shell"));
        ZetBlueTooth::getInstance()->doStartScan();
        run(0.2f);
        BLEHandler::getInstance()->connectDevice(uuid);
        run(0.2f);
        ASSERT_EQ(BLEHandler::getInstance()->getConnectedUUID(), uuid);

        // The receiver is shared between tests and the new handler captures this fixture, so the
        // old one is kept and put back in TearDown.
        savedTagBack = BLEReceiver::getInstance()->getTagDatBack();
        BLEReceiver::getInstance()->setTagDatBack([this](std::string id, TagData) {
            deliveries.push_back(Delivery{PublicRef::backGround(),
                                          engine::Director::getInstance()->isAnimating(), id});
        });
        app = engine::Application::getInstance();
        ASSERT_NE(app, nullptr);
    }
    void TearDown() override {
        // A test that stops early on a failed assertion may leave the app in the background, which
        // would carry over into the next test.
        if (PublicRef::backGround()) {
            app->onEnterForeground();
        }
        BLEReceiver::getInstance()->setTagDatBack(savedTagBack);
        BLEHandler::getInstance()->disconnectDevice(uuid);
        run(0.2f);
        AppTest::TearDown();
    }

    std::string uuid;
    sim::SimulatedScanner* scanner = nullptr;
    engine::Application* app = nullptr;
    BLEReceiver::TagDatBack savedTagBack;
    std::vector<Delivery> deliveries;
};

TEST_F(Lifecycle, BackgroundStopsFramesAndHoldsTagsUntilForeground) {
    engine::Director* director = engine::Director::getInstance();
    ASSERT_TRUE(director->isAnimating());
    app->onEnterBackground();
    EXPECT_FALSE(director->isAnimating());
    EXPECT_TRUE(PublicRef::backGround());

    // The Java side keeps delivering while the app is away.
    scanner->readTag(
        sim::makeTagRecord(sim::kTypeFdxB, sim::ReadTime{24, 5, 17, 9, 7, 2}, 1, 0x1234567890ULL));
    // The foreground test below gets its tag within the same half second, so an empty list here
    // means the tag was held and not merely late.
    run(0.5f);
    EXPECT_TRUE(deliveries.empty());

    app->onEnterForeground();
    EXPECT_TRUE(director->isAnimating());
    EXPECT_FALSE(PublicRef::backGround());
    // Held frames go out last, once the flag is down and frames run again.
    ASSERT_EQ(deliveries.size(), 1U);
    EXPECT_FALSE(deliveries[0].inBackground);
    EXPECT_TRUE(deliveries[0].animating);
    EXPECT_EQ(deliveries[0].uuid, uuid);

    // Nothing is held twice.
    app->onEnterBackground();
    app->onEnterForeground();
    EXPECT_EQ(deliveries.size(), 1U);
}

TEST_F(Lifecycle, LiveTagsFlowWhileInTheForeground) {
    scanner->readTag(
        sim::makeTagRecord(sim::kTypeFdxA, sim::ReadTime{24, 1, 2, 3, 4, 5}, 2, 0x0102030405ULL));
    run(0.5f);
    ASSERT_EQ(deliveries.size(), 1U);
    EXPECT_FALSE(deliveries[0].inBackground);
}

}  // namespace
}  // namespace shell_test
