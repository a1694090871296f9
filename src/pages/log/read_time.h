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

}  // namespace read_time
