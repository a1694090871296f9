#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "sim/simulated_gps.h"
#include "sim/simulated_radio.h"

namespace desktop {

// The phone's Java side for a desktop session: the radio with its simulated
// scanners nearby (each reading tags on its own while connected) and the
// position source. The keys of the session act on one scanner, the target:
// the connected scanner, else the one that was the target last.
class SimulatedPhone {
  public:
    struct Settings {
        int scanners = 3;
        // Seconds since 2000-01-01 on the phone's clock; the scanners' clocks
        // are set near it.
        std::int64_t clockSeconds = 0;
        // A scanner connected reads a tag every so many seconds.
        float readEveryMin = 4.0f;
        float readEveryMax = 9.0f;
        sim::SimulatedGps::Position position{52.2189, 6.8956, 5.0};
    };

    explicit SimulatedPhone(const Settings& settings);
    ~SimulatedPhone();
    SimulatedPhone(const SimulatedPhone&) = delete;
    SimulatedPhone& operator=(const SimulatedPhone&) = delete;

    sim::SimulatedRadio& radio() { return *radio_; }
    sim::SimulatedGps& gps() { return *gps_; }

    // Null when there are no scanners.
    sim::SimulatedScanner* target();
    // Picks the next scanner as the target (when none is connected).
    void pickNextScanner();
    // One line about the target: "Barn Scanner 1 (connected)".
    std::string describeTarget();

    // The keys. Each acts on the target and says in one line what happened.
    std::string readTagNow();
    std::string lowBattery();
    // Full, or, pressed again, room again.
    std::string memoryFull();
    std::string dropLink();
    std::string togglePower();

    // Battery level a low-battery key leaves the scanner with.
    static constexpr int kLowBatteryLevel = 9;
    // Room a full scanner gets again when it had no more before.
    static constexpr std::size_t kRoomAgain = 1000;

  private:
    std::unique_ptr<sim::SimulatedRadio> radio_;
    std::unique_ptr<sim::SimulatedGps> gps_;
    std::size_t picked_ = 0;
    // Capacities of scanners made full by the key, to give back.
    std::map<std::string, std::size_t> capacities_;
};

}  // namespace desktop
