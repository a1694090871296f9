/*
 * Simulated scanners that read tags on their own are run in simulated time to check when reads
 * arrive and where they are kept. A test adds a scanner, scans, connects and lets time run, while
 * the reads that reach the app collect in live. Reads may come only while the link is up, two to
 * five seconds apart, and they go into the scanner's memory only when writing is enabled.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/ble_handler.h"
#include "link/frame_codec.h"
#include "sim/support/sim_session.h"

namespace {

class AutoRead : public sim_test::SimSession {
  protected:
    // The scanner belongs to the radio, so the reference must not be used once that radio is
    // replaced.
    sim::SimulatedScanner& addScanner(bool writeEnable) {
        sim::ScannerState state = sim::defaultScannerState("SIM-AUTO", "Auto");
        state.writeEnable = writeEnable;
        sim::SimulatedScanner& scanner = radio->addScanner(state);
        scanner.setAutoRead(2.0f, 5.0f);
        return scanner;
    }
};

TEST_F(AutoRead, ConnectedScannerReadsEveryFewSecondsAndStoresWhenWritingIsOn) {
    for (const bool writeEnable : {true, false}) {
        SCOPED_TRACE(writeEnable ? "write enabled" : "write disabled");
        live.clear();
        // The old radio is released first because the assignment alone would build the new one
        // while the old one still existed.
        radio.reset();  // one radio at a time
        radio = std::make_unique<sim::SimulatedRadio>();
        sim::SimulatedScanner& scanner = addScanner(writeEnable);
        const std::size_t stored = scanner.state().memory.size();

        scan();
        run(20.0f);
        EXPECT_TRUE(live.empty()) << "no reads before the link is up";
        EXPECT_EQ(scanner.state().memory.size(), stored);

        connect(scanner.uuid());
        const double start = now();
        run(60.0f);
        // In 60 s, gaps of 5 s give 12 reads and gaps of 2 s give 30; one more is allowed for the
        // edges.
        ASSERT_GE(live.size(), 12u);
        ASSERT_LE(live.size(), 31u);
        // The first gap is measured from the connection. The tolerance of 0.07 s is about two
        // frames.
        double previous = start;
        for (std::size_t i = 0; i < live.size(); ++i) {
            // Arrivals land on frames of 1/30 s.
            EXPECT_GE(live[i].at - previous, 2.0 - 0.07) << i;
            EXPECT_LE(live[i].at - previous, 5.0 + 0.07) << i;
            previous = live[i].at;
        }
        std::vector<int> recordNumbers;
        for (const auto& read : live)
            recordNumbers.push_back(read.tag.recordNumber);
        if (writeEnable) {
            ASSERT_EQ(scanner.state().memory.size(), stored + live.size());
            // Numbering goes on from what is stored: with 3 records in memory, the first read
            // becomes number 4.
            for (std::size_t i = 0; i < live.size(); ++i)
                EXPECT_EQ(recordNumbers[i], static_cast<int>(stored + i + 1));
        } else {
            EXPECT_EQ(scanner.state().memory.size(), stored);
        }
        // The link is closed and given time to settle before the next pass replaces the radio.
        handler->disconnectDevice(scanner.uuid());
        run(0.2f);
    }
}

TEST_F(AutoRead, ReadsCarryTheScannersClockAndStopWithTheLink) {
    sim::SimulatedScanner& scanner = addScanner(true);
    scan();
    connect(scanner.uuid());
    run(30.0f);
    ASSERT_FALSE(live.empty());
    const sim::ReadTime clock = scanner.clockNow();
    const TagData& last = live.back().tag;
    const std::int64_t read =
        sim::clockSecondsOf({last.year, last.month, last.day, last.hour, last.minute, last.second});
    // The last read is at most one gap old, so its time lies 0 to 5 s behind the scanner's clock.
    EXPECT_LE(sim::clockSecondsOf(clock) - read, 5);
    EXPECT_GE(sim::clockSecondsOf(clock) - read, 0);

    scanner.dropLink();
    run(0.2f);
    const std::size_t before = live.size();
    run(30.0f);
    EXPECT_EQ(live.size(), before) << "no reads while the link is down";

    // Back again: one rhythm, not one per connection ever made.
    scanner.setAutoRead(2.0f, 5.0f);
    scan();
    connect(scanner.uuid());
    // Only reads after the reconnection count. 30 s allow 6 to 15 reads, plus one for the edges; a
    // second rhythm left running could go past that.
    const std::size_t reconnected = live.size();
    run(30.0f);
    EXPECT_GE(live.size() - reconnected, 6u);
    EXPECT_LE(live.size() - reconnected, 16u);
}

TEST_F(AutoRead, OffMeansNoReads) {
    sim::SimulatedScanner& scanner = addScanner(true);
    // Two zeros replace the gaps set by addScanner and turn reading off, even with the link up.
    scanner.setAutoRead(0, 0);
    scan();
    connect(scanner.uuid());
    run(30.0f);
    EXPECT_TRUE(live.empty());
    EXPECT_FALSE(scanner.isAutoReading());
}

}  // namespace
