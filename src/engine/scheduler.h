#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// Timers and per-frame updates, driven by `update(dt)` from the director's
// tick. A target is any object address; timers are keyed by (target, key).
// Callbacks may schedule and cancel timers, their own included, while the
// scheduler is iterating: changes take effect safely, and a timer scheduled
// during a tick runs at the earliest on the next tick.
class Scheduler {
  public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned kRepeatForever = std::numeric_limits<unsigned>::max();

    // Runs `callback` first after `delay` seconds, then every `interval`
    // seconds, `runs` times in all (kRepeatForever: until cancelled).
    // Scheduling an existing (target, key) replaces that timer.
    void schedule(Callback callback, const void* target, float interval, unsigned runs, float delay,
                  const std::string& key);
    // One run after `delay` seconds; a delay of 0 runs on the next tick.
    void scheduleOnce(Callback callback, const void* target, float delay, const std::string& key);
    void unschedule(const std::string& key, const void* target);
    void unscheduleAllForTarget(const void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    // Per-frame update, called once per tick with that tick's dt.
    void scheduleUpdate(const void* target, Callback callback);
    void unscheduleUpdate(const void* target);
    bool isUpdateScheduled(const void* target) const;
    // A per-frame update that has work only at times it knows tells them
    // through `dueIn` (seconds until its next work, infinity for none), so
    // that a host that sleeps while idle wakes for it. Updates without one
    // run on whatever ticks happen.
    void setUpdateDueIn(const void* target, std::function<double()> dueIn);

    // Seconds until the next timer with a delay or interval is due, or an
    // update has work; infinity when there is nothing.
    double secondsToNextDue() const;
    // Timers that run on every tick (no interval, or a delay of 0 before
    // their first run): they move at the frame rate.
    bool hasEveryTickTimers() const;

    void update(float dt);

  private:
    struct Timer {
        Callback callback;
        float interval = 0;
        float delay = 0;
        unsigned runsLeft = 1;
        float elapsed = 0;
        bool started = false;  // becomes true on the first tick after scheduling
        std::uint64_t id = 0;
    };
    struct Update {
        const void* target = nullptr;
        Callback callback;
        bool cancelled = false;
        std::function<double()> dueIn;
    };
    using TimerKey = std::pair<const void*, std::string>;

    std::map<TimerKey, Timer> timers_;
    std::vector<Update> updates_;
    std::uint64_t nextId_ = 1;
    bool updating_ = false;

    void removeCancelledUpdates();
};

}  // namespace engine
