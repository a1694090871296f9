/*
 * A mutex-guarded queue that carries events from the posting thread to the one that takes them, in
 * the order posted.
 */
#include "desktop/bluez/radio_event.h"

namespace bluez {

void EventInbox::post(RadioEvent event) {
    // Copied under the lock but called after its release, so the callback may use the inbox
    // without deadlocking.
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // One wake per batch: the loop takes everything that waits.
        if (events_.empty())
            wake = wake_;
        events_.push_back(std::move(event));
    }
    posted_.notify_all();
    if (wake)
        wake();
}

std::deque<RadioEvent> EventInbox::takeAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::deque<RadioEvent> taken;
    taken.swap(events_);
    return taken;
}

bool EventInbox::hasPending() {
    std::lock_guard<std::mutex> lock(mutex_);
    return !events_.empty();
}

bool EventInbox::waitFor(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns at once if events already wait, and leaves them queued; false means the time ran out
    // with none.
    return posted_.wait_for(lock, timeout, [this] { return !events_.empty(); });
}

void EventInbox::setWake(std::function<void()> wake) {
    std::lock_guard<std::mutex> lock(mutex_);
    wake_ = std::move(wake);
}

}  // namespace bluez
