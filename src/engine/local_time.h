#pragma once

#include <functional>

namespace engine {

// A moment on the phone's clock in its own time zone.
struct LocalTime {
    int year = 2000;  // full year, e.g. 2024
    int month = 1;    // 1..12
    int day = 1;      // 1..31
    int hour = 0;     // 0..23
    int minute = 0;
    int second = 0;  // 0..60 (a leap second)
    friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

// The phone's local time now.
LocalTime getLocalTime();

// Replaces the clock that `getLocalTime` reads, so that tests (and a host
// without a clock of its own) decide what "now" is; an empty function
// restores the system clock.
void setLocalTimeSource(std::function<LocalTime()> source);

}  // namespace engine
