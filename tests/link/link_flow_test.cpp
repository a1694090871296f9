/*
 * Runs BLEHandler and ZetBlueTooth together against a simulated scanner, from the first sighting
 * to delivered frames and reconnection. The simulated radio takes the place of the recording Java
 * object, and ticks of the Director move it forward. Connection changes and frames arriving at the
 * handler's callbacks are collected in states_ and frames_, so a test acts, runs some ticks and
 * then looks at the lists.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/settings_store.h"
#include "link/ble_handler.h"
#include "link/support/link_fixture.h"
#include "link/zet_bluetooth.h"
#include "sim/simulated_radio.h"

namespace {

// The link manager against the simulated scanner, which plays the Java side
// byte for byte: scan reports, connection reports, 20-character pieces.
class LinkFlow : public link_test::LinkTest {
  protected:
    void SetUp() override {
        LinkTest::SetUp();
        // The recording object has to go first, since both would answer for the same Java class.
        java_.reset();  // the radio is MyBluetooth here
        radio_ = std::make_unique<sim::SimulatedRadio>();
        scanner_ = &radio_->addScanner(sim::defaultScannerState("SIM-0001", "RF \xC3\xBC"));
        handler_ = BLEHandler::getInstance();
        handler_->connectStateBack = [this](const std::string& name, const std::string& uuid,
                                            bool connected) {
            states_.push_back(name + "|" + uuid + (connected ? "|1" : "|0"));
        };
        // The bytes are copied, because the tests look at them after the callback has returned.
        handler_->frameBack = [this](const std::string&, const std::string&, unsigned char* frame,
                                     int len) { frames_.emplace_back(frame, frame + len); };
    }
    // The radio is taken down before the fixture beneath it, the reverse of the order in SetUp.
    void TearDown() override {
        radio_.reset();
        LinkTest::TearDown();
    }

    static void run(int frames) {
        // Each tick advances a thirtieth of a second, so run(5) covers about 0.17 seconds.
        for (int i = 0; i < frames; ++i) {
            engine::Director::getInstance()->tick(1.0f / 30);
        }
    }
    // What the scanner list page does on a refresh.
    static void refresh() {
        ZetBlueTooth* bridge = ZetBlueTooth::getInstance();
        bridge->stopScan();
        bridge->scannedDevices.clear();
        bridge->doStartScan();
        BLEHandler::getInstance()->cleanScanDevices();
    }

    std::unique_ptr<sim::SimulatedRadio> radio_;
    sim::SimulatedScanner* scanner_ = nullptr;
    BLEHandler* handler_ = nullptr;
    std::vector<std::string> states_;
    std::vector<std::vector<unsigned char>> frames_;
};

TEST_F(LinkFlow, RememberedScannerConnectsOnSightAndItsTagsArriveWhole) {
    // Stored before the scan starts, so the scanner is already known when it is first seen and no
    // connectDevice call is needed.
    ASSERT_TRUE(engine::SettingsStore::getInstance()->setStringForKey(
        BLEHandler::kHaveConnectedUUIDKey, "SIM-0001"));
    refresh();
    run(5);
    EXPECT_EQ(radio_->connectCalls(), 1);
    EXPECT_EQ(handler_->getConnectedUUID(), "SIM-0001");
    EXPECT_EQ(states_, std::vector<std::string>{"RF \xC3\xBC|SIM-0001|1"});

    scanner_->readTag(
        sim::makeTagRecord(sim::kTypeFdxB, {24, 5, 17, 13, 45, 30}, 1, 985000000123ULL));
    run(5);
    // 1 + 1 + 1 + 16 + 2 + 1 = 22 bytes, or 42 characters of text, which travel as pieces of 20,
    // 20 and 2.
    ASSERT_EQ(frames_.size(), 1u);
    // ':' 17 0x73, the 16-byte record, checksum, '#'.
    ASSERT_EQ(frames_[0].size(), 22u);
    EXPECT_EQ(frames_[0][1], 17);
    EXPECT_EQ(frames_[0][2], 0x73);
    EXPECT_TRUE(BLEHandler::checkCheckSum(frames_[0].data(), 22));
}

TEST_F(LinkFlow, ScannerLostByTheLinkIsReconnectedAfterTheListRefreshes) {
    refresh();
    run(3);
    handler_->connectDevice("SIM-0001");
    run(5);
    ASSERT_EQ(handler_->getConnectedUUID(), "SIM-0001");

    // The link drops without the user asking, so the scanner stays remembered.
    scanner_->powerOff();
    run(3);
    EXPECT_EQ(handler_->getConnectedUUID(), "");
    EXPECT_EQ(states_.back(), "RF \xC3\xBC|SIM-0001|0");
    scanner_->powerOn();
    run(5);
    EXPECT_EQ(radio_->connectCalls(), 1) << "still listed, as disconnected";

    // Dropping the disconnected entry makes the next sighting count as new, and the remembered
    // identifier then brings the second connect.
    refresh();
    run(5);
    EXPECT_EQ(radio_->connectCalls(), 2);
    EXPECT_EQ(handler_->getConnectedUUID(), "SIM-0001");
}

}  // namespace
