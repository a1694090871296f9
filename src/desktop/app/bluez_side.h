#pragma once

#include <functional>
#include <memory>
#include <string>

#include "desktop/app/radio_options.h"

namespace bluez {
class BluezPhone;
}
namespace sim {
class EventQueue;
class SimulatedGps;
}  // namespace sim

namespace desktop {

// The phone's side of a session on --radio bluez: real scanners through
// BlueZ, and the simulated position source, since a desktop has no GPS.
class BluezSide {
  public:
    struct Settings {
        RadioOptions radio;
        // One line about a radio problem (stderr when empty).
        std::function<void(const std::string&)> warn;
        // Wakes the frame loop from the D-Bus thread.
        std::function<void()> wake;
    };

    // The settings store must be open: it remembers the GATT UUIDs.
    explicit BluezSide(Settings settings);
    ~BluezSide();
    BluezSide(const BluezSide&) = delete;
    BluezSide& operator=(const BluezSide&) = delete;

    void start();
    // The radio's events reach the app from a per-frame update; with the
    // app's loop stopped, they and the position source's time are moved on
    // here.
    void frame(float dt, bool appLoopRuns);

    bluez::BluezPhone& phone() { return *phone_; }

  private:
    std::unique_ptr<bluez::BluezPhone> phone_;
    std::unique_ptr<sim::EventQueue> events_;
    std::unique_ptr<sim::SimulatedGps> gps_;
};

}  // namespace desktop
