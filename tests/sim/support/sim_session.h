#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "protocol/tag_data.h"
#include "sim/simulated_radio.h"

class BLEHandler;
class BLEReceiver;

namespace sim_test {

// The app's scanner core (link manager, sender, response handler) against a
// simulated radio, with a fresh settings store in a temp dir. What the app
// hears is recorded: scanners found, connection changes, live tags with the
// virtual time they arrived, warnings.
class SimSession : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    static void run(float seconds);
    static double now();
    // Starts a scan as the scanner list does and lets it report.
    void scan();
    // Connects the scanner and waits for the deferred notice.
    void connect(const std::string& uuid);
    bool found(const std::string& uuid) const;

    struct LiveTag {
        double at = 0;
        std::string uuid;
        TagData tag{};
    };

    std::filesystem::path dir;
    std::unique_ptr<sim::SimulatedRadio> radio;
    BLEHandler* handler = nullptr;
    BLEReceiver* receiver = nullptr;
    std::vector<std::string> foundUuids;
    std::vector<std::string> connectReports;  // "uuid|1" / "uuid|0"
    std::vector<LiveTag> live;
    std::vector<std::string> warnings;  // "battery <uuid> <level>", "full <uuid> <count>"
};

}  // namespace sim_test
