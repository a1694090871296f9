#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace bluez {

// What the radio reports to the app, one event per bridge native.
struct RadioEvent {
    enum class Kind {
        Found,       // a scanner advertises: name, address, rssi
        Connection,  // name, address, on = connected
        Data,        // name, address, bytes of one notification
        Power,       // on = the adapter is powered
        Problem,     // message: one line for the user
    };
    Kind kind = Kind::Problem;
    std::string name;
    std::string address;
    int rssi = 0;
    bool on = false;
    std::vector<unsigned char> bytes;
    std::string message;
};

// The one hand-over point between the D-Bus thread and the app's thread:
// the D-Bus thread posts, the frame loop takes everything at once.
class EventInbox {
  public:
    void post(RadioEvent event);
    std::deque<RadioEvent> takeAll();
    bool hasPending();
    // Waits at most `timeout` for an event to be pending; true when one is.
    bool waitFor(std::chrono::milliseconds timeout);
    // Called (on the posting thread) when a post finds the inbox empty, to
    // wake the frame loop; set before the radio starts.
    void setWake(std::function<void()> wake);

  private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<RadioEvent> events_;
    std::function<void()> wake_;
};

}  // namespace bluez
