#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace sim {

// The simulated peers' own timeline, run by a per-frame update on the engine
// scheduler. Events fire in order of due time, then of posting. An event
// never runs inside the call that posted it, so a reply can never arrive
// while the app is still inside its send; an event posted while events are
// being run waits for the next frame, so each frame carries one round trip
// at most, as on a real link.
class EventQueue {
  public:
    EventQueue();
    ~EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    // Runs `event` once `delay` seconds have passed (0: on the next frame).
    void post(float delay, std::function<void()> event);
    // Drops every pending event.
    void clear();
    // Seconds since the queue was made, advanced by the frames it has seen.
    double now() const { return now_; }
    std::size_t pending() const { return events_.size(); }
    // One frame of `dt` seconds. The engine's scheduler calls it every tick;
    // a host whose frame loop is stopped (the app in the background) calls
    // it itself, since the far side of the link does not stop with the app.
    void advance(float dt);

  private:
    // Key: (due time, posting order).
    std::map<std::pair<double, std::uint64_t>, std::function<void()>> events_;
    std::uint64_t nextSequence_ = 0;
    double now_ = 0;
};

}  // namespace sim
