#include "sim/event_queue.h"

#include "engine/director.h"

namespace sim {

EventQueue::EventQueue() {
    engine::Director::getInstance()->getScheduler()->scheduleUpdate(
        this, [this](float dt) { advance(dt); });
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
    while (it != events_.end() && it->first.first <= now_) {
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
