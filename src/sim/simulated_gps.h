#pragma once

#include <cstdint>
#include <memory>
#include <random>

#include "sim/event_queue.h"

namespace sim {

// Plays the app's Java position source, the class "MyGPS": reports the
// phone's position through the native getGPS at a steady rhythm, the phone
// wandering a few metres between two reports (someone walking along a pen).
class SimulatedGps {
  public:
    struct Position {
        double latitude = 0;
        double longitude = 0;
        double accuracy = 0;  // metres; the app stores it without showing it
    };

    SimulatedGps(EventQueue& events, Position start, std::uint32_t seed = 1);
    ~SimulatedGps();
    SimulatedGps(const SimulatedGps&) = delete;
    SimulatedGps& operator=(const SimulatedGps&) = delete;

    // Reports on the next frame and then every `intervalSeconds`.
    void start(float intervalSeconds);
    void stop();
    bool isRunning() const { return running_; }
    const Position& position() const { return position_; }
    int reports() const { return reports_; }

    // Largest step between two reports, in degrees (about 5 m).
    static constexpr double kLargestStep = 0.00005;

  private:
    void report();
    void scheduleNext();

    EventQueue& events_;
    Position position_;
    std::mt19937 random_;
    float interval_ = 0;
    bool running_ = false;
    unsigned chain_ = 0;
    int reports_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace sim
