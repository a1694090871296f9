/*
 * Runs timed callbacks and per-frame updates from a single tick. Timers live in a map by target
 * and key and updates in a list by target; a tick runs the due timers first, then the updates.
 * Callbacks may add, replace or cancel entries while the tick is going on, so the tick works from
 * a snapshot of timer ids and a fixed count of updates, and cancelled updates are removed at its
 * end.
 */
#include "engine/scheduler.h"

#include <algorithm>
#include <limits>

namespace engine {

void Scheduler::schedule(Callback callback, const void* target, float interval, unsigned runs,
                         float delay, const std::string& key) {
    if (runs == 0 || !callback) {
        // Scheduling zero runs or an empty callback cancels whatever timer has this key.
        unschedule(key, target);
        return;
    }
    Timer timer;
    timer.callback = std::move(callback);
    timer.interval = std::max(0.0f, interval);
    timer.delay = std::max(0.0f, delay);
    timer.runsLeft = runs;
    timer.id = nextId_++;
    // Assigning over an entry replaces a timer of the same key; a new id
    // keeps a replaced timer from running in the tick that replaced it.
    timers_[TimerKey{target, key}] = std::move(timer);
}

void Scheduler::scheduleOnce(Callback callback, const void* target, float delay,
                             const std::string& key) {
    schedule(std::move(callback), target, 0.0f, 1, delay, key);
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    timers_.erase(TimerKey{target, key});
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    // Relies on keys being ordered by target first, so one target's timers lie side by side.
    auto it = timers_.lower_bound(TimerKey{target, std::string()});
    while (it != timers_.end() && it->first.first == target) {
        it = timers_.erase(it);
    }
    unscheduleUpdate(target);
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return timers_.count(TimerKey{target, key}) != 0;
}

void Scheduler::scheduleUpdate(const void* target, Callback callback) {
    unscheduleUpdate(target);
    updates_.push_back(Update{target, std::move(callback), false, {}});
}

void Scheduler::unscheduleUpdate(const void* target) {
    for (Update& update : updates_) {
        if (update.target == target) {
            // During a tick the entry is just marked, because erasing it would shift the indexes
            // the update loop is using.
            update.cancelled = true;
        }
    }
    if (!updating_) {
        removeCancelledUpdates();
    }
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    return std::any_of(updates_.begin(), updates_.end(), [target](const Update& update) {
        return update.target == target && !update.cancelled;
    });
}

void Scheduler::setUpdateDueIn(const void* target, std::function<double()> dueIn) {
    for (Update& update : updates_) {
        if (update.target == target && !update.cancelled) {
            update.dueIn = dueIn;
        }
    }
}

double Scheduler::secondsToNextDue() const {
    // Infinity means that nothing waits on time.
    double next = std::numeric_limits<double>::infinity();
    for (const auto& [key, timer] : timers_) {
        const float wait = timer.started ? timer.interval : timer.delay;
        // A timer of every tick keeps to the frames (hasEveryTickTimers).
        if (wait > 0) {
            // A delay of 2 with 0.5 elapsed leaves 1.5; an overdue timer gives 0.
            next = std::min(next, std::max(0.0, static_cast<double>(wait - timer.elapsed)));
        }
    }
    for (const Update& update : updates_) {
        if (!update.cancelled && update.dueIn) {
            next = std::min(next, std::max(0.0, update.dueIn()));
        }
    }
    return next;
}

bool Scheduler::hasEveryTickTimers() const {
    return std::any_of(timers_.begin(), timers_.end(), [](const auto& entry) {
        const Timer& timer = entry.second;
        return (timer.started ? timer.interval : timer.delay) <= 0;
    });
}

void Scheduler::removeCancelledUpdates() {
    std::erase_if(updates_, [](const Update& update) { return update.cancelled; });
}

void Scheduler::update(float dt) {
    updating_ = true;

    // Timers that exist at the start of the tick, in scheduling order. A
    // timer added or replaced by a callback waits for the next tick.
    std::vector<std::pair<std::uint64_t, TimerKey>> due;
    due.reserve(timers_.size());
    for (const auto& [key, timer] : timers_) {
        due.emplace_back(timer.id, key);
    }
    std::sort(due.begin(), due.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });

    for (const auto& [id, key] : due) {
        auto it = timers_.find(key);
        // An earlier callback in this tick may have cancelled or replaced the timer; a replacement
        // has another id.
        if (it == timers_.end() || it->second.id != id) {
            continue;
        }
        it->second.elapsed += dt;
        bool first = it->second.runsLeft != 0 && !it->second.started;
        while (true) {
            Timer& timer = it->second;
            const float wait = first ? timer.delay : timer.interval;
            if (timer.elapsed < wait) {
                break;
            }
            // The remainder carries over, so a long tick catches up. With delay 1, interval 0.5
            // and 2.1 seconds, it runs three times and keeps 0.1.
            timer.elapsed -= wait;
            timer.started = true;
            first = false;
            if (timer.runsLeft != kRepeatForever) {
                --timer.runsLeft;
            }
            const bool last = timer.runsLeft == 0;
            const bool everyTick = timer.interval <= 0.0f;
            // The callback may cancel or replace its own timer: run a copy.
            Callback callback = timer.callback;
            if (last) {
                // Erased before the call, so a callback can schedule the same key again without
                // losing the new timer. The timer reference is dead from here on, which is why its
                // values were copied first.
                timers_.erase(it);
            }
            callback(dt);
            if (last) {
                break;
            }
            it = timers_.find(key);
            // An interval of 0 would satisfy the wait on each pass, so such a timer leaves after
            // one run.
            if (it == timers_.end() || it->second.id != id || everyTick) {
                break;
            }
        }
    }

    // Per-frame updates present at the start of the tick.
    const std::size_t count = updates_.size();
    // Updates added by a callback land past the count and wait for the next tick.
    for (std::size_t i = 0; i < count && i < updates_.size(); ++i) {
        if (updates_[i].cancelled) {
            continue;
        }
        // The callback may grow the list and move its entries, so a copy is run.
        Callback callback = updates_[i].callback;
        callback(dt);
    }

    updating_ = false;
    removeCancelledUpdates();
}

}  // namespace engine
