/*
 * Converts between calendar times with two-digit years and seconds since the start of 2000,
 * leaving month lengths and leap years to the chrono calendar.
 */
#include "sim/scanner_state.h"

#include <chrono>

namespace sim {

namespace {

using std::chrono::days;
using std::chrono::sys_days;

const sys_days kEpoch = std::chrono::year{2000} / 1 / 1;

}  // namespace

std::int64_t clockSecondsOf(const ReadTime& time) {
    // A day past the end of its month counts on into the next: 31 February 2023 becomes 3 March.
    const sys_days day = std::chrono::year{2000 + time.year} / static_cast<unsigned>(time.month) /
                         static_cast<unsigned>(time.day);
    const std::int64_t dayCount = (day - kEpoch).count();
    return dayCount * 86400 + std::int64_t{time.hour} * 3600 + std::int64_t{time.minute} * 60 +
           time.second;
}

ReadTime readTimeOf(std::int64_t clockSeconds) {
    std::int64_t dayCount = clockSeconds / 86400;
    std::int64_t rest = clockSeconds % 86400;
    // Division truncates toward zero, so moments before 2000 are moved to the previous day: -1
    // becomes day -1 with 86399 seconds left, which is 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --dayCount;
    }
    const std::chrono::year_month_day date{kEpoch + days{dayCount}};
    ReadTime time;
    time.year = (static_cast<int>(date.year()) - 2000) % 100;
    time.month = static_cast<int>(static_cast<unsigned>(date.month()));
    time.day = static_cast<int>(static_cast<unsigned>(date.day()));
    time.hour = static_cast<int>(rest / 3600);
    time.minute = static_cast<int>(rest % 3600 / 60);
    time.second = static_cast<int>(rest % 60);
    return time;
}

}  // namespace sim
