#include "pages/log/read_time.h"

namespace read_time {

std::int64_t daysOf(int year, int month, int day) {
    // Days from the civil calendar, counted from a March-based year so that
    // the leap day falls at the end.
    std::int64_t y = year;
    std::int64_t m = month;
    if (m < 1 || m > 12) {
        m = 1;
    }
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t monthFromMarch = (m + 9) % 12;
    const std::int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    constexpr std::int64_t kDaysTo2000 = 730425;  // 0000-03-01 to 2000-01-01
    return era * 146097 + dayOfEra - kDaysTo2000;
}

std::int64_t dayOf(const TagData& tag) {
    return daysOf(2000 + tag.year, tag.month, tag.day);
}

std::int64_t secondsOf(const TagData& tag) {
    return dayOf(tag) * 86400 + static_cast<std::int64_t>(tag.hour) * 3600 +
           static_cast<std::int64_t>(tag.minute) * 60 + tag.second;
}

}  // namespace read_time
