#include "sim/event_queue.h"

#include <limits>

#include "engine/director.h"

namespace sim {

namespace {

constexpr double kDueTolerance = 1e-6;

}  // namespace

EventQueue::EventQueue() {
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    scheduler->scheduleUpdate(this, [this](float dt) { advance(dt); });
    // A host that sleeps while idle wakes when the next event is due.
    scheduler->setUpdateDueIn(this, [this] {
        return events_.empty() ? std::numeric_limits<double>::infinity()
                               : events_.begin()->first.first - now_;
    });
}

EventQueue::~EventQueue() {
    engine::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

void EventQueue::post(float delay, std::function<void()> event) {
    const double due = now_ + (delay > 0 ? delay : 0.0);
    events_.emplace(std::make_pair(due, nextSequence_++), std::move(event));
}

void EventQueue::clear() {
    events_.clear();
}

void EventQueue::advance(float dt) {
    now_ += dt;
    const std::uint64_t postedBefore = nextSequence_;
    auto it = events_.begin();
    // A frame that ends when an event is due runs it, whatever the last bit
    // of rounding in adding up the frames says.
    while (it != events_.end() && it->first.first <= now_ + kDueTolerance) {
        if (it->first.second >= postedBefore) {
            ++it;
            continue;
        }
        std::function<void()> event = std::move(it->second);
        events_.erase(it);
        event();  // may post or clear
        it = events_.begin();
    }
}

}  // namespace sim
