/*
 * Runs a simulated GPS source in virtual time and checks what GPSManager holds after each report,
 * then which position a live tag carries. Nothing arrives until run() moves the clock, so each
 * check depends on the time passed since start().
 */
#include <gtest/gtest.h>

#include <cmath>

#include "link/gps_manager.h"
#include "sim/simulated_gps.h"
#include "sim/support/sim_session.h"

namespace {

class Gps : public sim_test::SimSession {};

TEST_F(Gps, ReportsAtOnceAndThenOnARhythmWanderingAFewMetres) {
    sim::SimulatedGps gps(radio->events(), {52.2601, 6.7925, 5.0});
    gps.start(2.0f);
    // The extra 0.1 s puts each check just after a report: with a period of 2 s they fall at 0, 2,
    // 4, 6, 8 and 10 s, and the sixth is counted at 10.1 s.
    run(0.1f);
    EXPECT_EQ(gps.reports(), 1);
    GPSPosition position = GPSManager::getInstance()->getGPSPosition();
    EXPECT_EQ(position.latitude, 52.2601);
    EXPECT_EQ(position.longitude, 6.7925);

    double latitude = position.latitude;
    double longitude = position.longitude;
    for (int report = 2; report <= 6; ++report) {
        run(2.0f);
        EXPECT_EQ(gps.reports(), report);
        position = GPSManager::getInstance()->getGPSPosition();
        EXPECT_LE(std::abs(position.latitude - latitude), sim::SimulatedGps::kLargestStep);
        EXPECT_LE(std::abs(position.longitude - longitude), sim::SimulatedGps::kLargestStep);
        EXPECT_EQ(position.latitude, gps.position().latitude);
        latitude = position.latitude;
        longitude = position.longitude;
    }
    gps.stop();
    run(10.0f);
    EXPECT_EQ(gps.reports(), 6);
}

TEST_F(Gps, LiveTagsCarryThePositionOfTheirMoment) {
    sim::SimulatedGps gps(radio->events(), {-33.9, 18.4, 5.0});
    sim::SimulatedScanner& scanner = radio->addScanner(sim::defaultScannerState("SIM-GPS", "G"));
    gps.start(1.0f);
    // scan(), connect() and the last run take 0.2 s each, so the comparison comes at about 0.6 s,
    // before the report due at 1 s can move the position.
    scan();
    connect(scanner.uuid());
    scanner.readNow();
    run(0.2f);
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].tag.latitude, gps.position().latitude);
    EXPECT_EQ(live[0].tag.longitude, gps.position().longitude);
    EXPECT_LT(live[0].tag.latitude, 0) << "south is negative";
}

}  // namespace
