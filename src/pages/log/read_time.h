#pragma once

#include <cstdint>

#include "protocol/tag_data.h"

// The moment of a read on the scanner's clock, as whole seconds and days
// counted from 2000-01-01 00:00, so reads can be compared and windows
// measured without a calendar at hand.
namespace read_time {

// Days from 2000-01-01 to the given date (year in full, e.g. 2024).
std::int64_t daysOf(int year, int month, int day);
// The read's day and second; a field out of its range (a scanner whose clock
// was never set, a damaged record) still gives a number, never a fault.
std::int64_t dayOf(const TagData& tag);
std::int64_t secondsOf(const TagData& tag);

// secondsOf() for reads that come day after day: the last day's number is
// kept, so a run of reads of one day costs no calendar sum.
class SecondsOfReads {
  public:
    std::int64_t of(const TagData& tag) {
        if (tag.year != year_ || tag.month != month_ || tag.day != day_) {
            year_ = tag.year;
            month_ = tag.month;
            day_ = tag.day;
            days_ = dayOf(tag);
        }
        return days_ * 86400 + static_cast<std::int64_t>(tag.hour) * 3600 +
               static_cast<std::int64_t>(tag.minute) * 60 + tag.second;
    }

  private:
    int year_ = -1;
    int month_ = -1;
    int day_ = -1;
    std::int64_t days_ = 0;
};

}  // namespace read_time
