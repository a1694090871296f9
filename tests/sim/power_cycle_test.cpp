/*
 * Switches a simulated scanner off and on and checks how the app notices its return: through the
 * running scan, through the next scan, or by connecting again without being asked. The fixture
 * only adds the scanner. Each test starts its own scans, because whether one is running when the
 * power returns decides the outcome.
 */
#include <gtest/gtest.h>

#include "engine/settings_store.h"
#include "link/ble_handler.h"
#include "link/zet_bluetooth.h"
#include "sim/support/sim_session.h"

namespace {

class PowerCycle : public sim_test::SimSession {
  protected:
    void SetUp() override {
        SimSession::SetUp();
        scanner = &radio->addScanner(sim::defaultScannerState("SIM-POWER", "Power"));
    }
    sim::SimulatedScanner* scanner = nullptr;
};

TEST_F(PowerCycle, ScannerSwitchedOnDuringAScanIsSeenByThatScan) {
    scanner->powerOff();
    scan();
    EXPECT_FALSE(found(scanner->uuid()));
    const int scans = radio->startScanCalls();
    scanner->powerOn();
    run(0.2f);
    EXPECT_TRUE(found(scanner->uuid()));
    EXPECT_EQ(radio->startScanCalls(), scans) << "seen by the scan that was running";
}

TEST_F(PowerCycle, SwitchedOnWhileNoScanRunsIsSeenByTheNextScan) {
    scanner->powerOff();
    scan();
    // scan() leaves the scan running, so it has to be stopped here or the scanner would be seen as
    // soon as it is on.
    ZetBlueTooth::getInstance()->stopScan();
    scanner->powerOn();
    run(0.2f);
    EXPECT_FALSE(found(scanner->uuid()));
    scan();
    EXPECT_TRUE(found(scanner->uuid()));
}

TEST_F(PowerCycle, RememberedScannerIsConnectedAgainAfterItsPowerCycle) {
    scan();
    connect(scanner->uuid());
    scanner->powerOff();
    run(0.2f);
    EXPECT_EQ(handler->getConnectedUUID(), "");
    // The scanner list refreshes when told of the disconnection; the scanner
    // is still off, so that scan does not see it.
    scan();
    // Counted after the test's own connect(), so the one further call can only come from the app
    // reacting to the scanner's return.
    const int connects = radio->connectCalls();
    scanner->powerOn();
    run(0.3f);
    EXPECT_EQ(radio->connectCalls(), connects + 1);
    EXPECT_EQ(handler->getConnectedUUID(), scanner->uuid());
    EXPECT_EQ(connectReports.back(), scanner->uuid() + "|1");
}

}  // namespace
