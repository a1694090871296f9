/*
 * Presses the simulated scanner's keys while it is connected and compares what the app recorded:
 * warnings, live tags, connection reports and the scanner's own memory. A table covers one press
 * per case, and two longer tests follow a low battery and a memory that fills up. The fixture's
 * lists gather everything heard since they were last cleared, so what is cleared, and when,
 * decides what a case sees.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/settings_store.h"
#include "link/ble_handler.h"
#include "protocol/ble_receiver.h"
#include "protocol/ble_sender.h"
#include "sim/support/sim_session.h"

namespace {

// What the desktop's keys do to the connected scanner, as the app hears it.
class ScannerKeys : public sim_test::SimSession {};

TEST_F(ScannerKeys, EachKeyReachesTheAppAsTheScannerWouldSendIt) {
    struct Case {
        const char* key;
        std::function<void(sim::SimulatedScanner&)> press;
        std::vector<std::string> warnings;  // "<uuid>" stands for the scanner's
        std::size_t liveTags;
        bool stillConnected;
        // Change in the number of records in the scanner's memory, which is separate from
        // liveTags: a full scanner still reports a read live but stores nothing.
        int storedChange;
    };
    const std::vector<Case> cases = {
        {"read now", [](auto& s) { s.readNow(); }, {}, 1, true, +1},
        {"low battery", [](auto& s) { s.runBatteryLow(9); }, {"battery <uuid> 9"}, 0, true, 0},
        {"memory full then a read",
         [](auto& s) {
             // Two warnings are expected from this case, one for the key itself and one for the
             // read that finds no room.
             s.runMemoryFull();
             s.readNow();
         },
         {"full <uuid> 3", "full <uuid> 3"},
         1,
         true,
         0},
        {"drop the link", [](auto& s) { s.dropLink(); }, {}, 0, false, 0},
        {"power off", [](auto& s) { s.powerOff(); }, {}, 0, false, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A new scanner for each case, SIM-KEY-0, SIM-KEY-1 and so on, so one left switched off or
        // full by an earlier case has no effect on the next.
        const std::string uuid = "SIM-KEY-" + std::to_string(n++);
        sim::SimulatedScanner& scanner = radio->addScanner(sim::defaultScannerState(uuid, "Key"));
        scan();
        connect(uuid);
        // Cleared only after connect(), which itself adds a "|1" report; the comparisons below
        // must see nothing but the effect of the press.
        live.clear();
        warnings.clear();
        connectReports.clear();
        const std::size_t stored = scanner.state().memory.size();

        c.press(scanner);
        run(0.5f);

        std::vector<std::string> expected;
        // w is a copy, so the table keeps its placeholder. "battery <uuid> 9" becomes "battery
        // SIM-KEY-1 9"; an entry without the placeholder would make replace() throw.
        for (std::string w : c.warnings)
            expected.push_back(w.replace(w.find("<uuid>"), 6, uuid));
        EXPECT_EQ(warnings, expected);
        EXPECT_EQ(live.size(), c.liveTags);
        EXPECT_EQ(scanner.isConnected(), c.stillConnected);
        EXPECT_EQ(handler->getConnectedUUID(), c.stillConnected ? uuid : "");
        if (!c.stillConnected) {
            EXPECT_EQ(connectReports, std::vector<std::string>{uuid + "|0"});
            // Not the user's doing: the scanner stays remembered.
            EXPECT_EQ(handler->getHaveConnectedUUID(), uuid);
        }
        EXPECT_EQ(static_cast<int>(scanner.state().memory.size()),
                  static_cast<int>(stored) + c.storedChange);
        // Cases that ended the connection skip this; the others must let go here so that the next
        // case starts unconnected.
        if (handler->getConnectedUUID() == uuid)
            handler->disconnectDevice(uuid);
        run(0.2f);
    }
}

TEST_F(ScannerKeys, LowBatteryIsWhatTheScannerReportsFromThenOn) {
    sim::SimulatedScanner& scanner =
        radio->addScanner(sim::defaultScannerState("SIM-BATTERY", "Battery"));
    scan();
    connect(scanner.uuid());
    scanner.runBatteryLow(7);
    BLESender::getInstance()->sendGetBatteryLevel(scanner.uuid());
    run(0.5f);
    EXPECT_EQ(receiver->getScanner(scanner.uuid())->batteryLevel, 7);
}

TEST_F(ScannerKeys, NearlyFullScannerFillsUpAndThenWarnsOnEveryRead) {
    const auto states = sim::defaultScanners(3, sim::clockSecondsOf({25, 3, 14, 10, 30, 0}));
    sim::SimulatedScanner& scanner = radio->addScanner(states[2]);
    scan();
    connect(scanner.uuid());
    const std::size_t room = sim::kNearlyFullCapacity - sim::kNearlyFullStored;
    // The first room reads fill the memory and the last two find it full, which is why exactly two
    // warnings are expected while all room + 2 reads arrive live.
    for (std::size_t i = 0; i < room + 2; ++i) {
        scanner.readNow();
        run(1.0f);
    }
    EXPECT_EQ(live.size(), room + 2) << "every read is reported live";
    EXPECT_EQ(scanner.state().memory.size(), sim::kNearlyFullCapacity);
    const std::string full =
        "full " + scanner.uuid() + " " + std::to_string(sim::kNearlyFullCapacity);
    EXPECT_EQ(warnings, (std::vector<std::string>{full, full}));
}

}  // namespace
