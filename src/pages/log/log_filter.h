#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "protocol/tag_data.h"
#include "views/tag_item.h"

// What the user asks the tag log to show: digits anywhere in the tag
// number, tag kinds, a time span. The result is an index of rows (positions
// in the log, oldest first), never copies of them.
struct LogFilter {
    enum class Period { All, Today, SevenDays };

    // Hex digits as the row shows the tag number; other characters are left out.
    std::string digits;
    // No kind chosen shows every kind; otherwise a row shows when it is one
    // of the chosen kinds.
    bool fdxA = false;
    bool fdxB = false;
    bool withTemperature = false;
    Period period = Period::All;
    // A named time window (a session): seconds from 2000-01-01, `to`
    // exclusive; none when `hasWindow` is false.
    bool hasWindow = false;
    std::int64_t windowFrom = 0;
    std::int64_t windowTo = 0;

    bool isActive() const;
    // Whether every row this filter shows is also shown by `wider`, so its
    // result can be found among `wider`'s rows.
    bool narrows(const LogFilter& wider) const;
    friend bool operator==(const LogFilter&, const LogFilter&) = default;
};

// The day "today" is, for the time chips (days from 2000-01-01).
struct FilterContext {
    std::int64_t today = 0;
};

// The filter's digits as the search compares them: upper-case hex only.
std::string searchDigits(const std::string& typed);

// One row against the filter. The single place that says what matches, so a
// new criterion (a visual ID, say) is added here and in `LogFilter`.
bool matchesFilter(const TagData& tag, const LogFilter& filter, const FilterContext& context);

// The rows of `rows` the filter shows, oldest first.
std::vector<std::uint32_t> filterRows(std::span<const TagItem> rows, const LogFilter& filter,
                                      const FilterContext& context);
// The same, looking only at `candidates` (the result of a wider filter).
std::vector<std::uint32_t> narrowRows(std::span<const TagItem> rows,
                                      const std::vector<std::uint32_t>& candidates,
                                      const LogFilter& filter, const FilterContext& context);
