/*
 * Decides which rows of the tag log a filter shows. A row has to pass the kind, period, window and
 * digits tests, and the digit search comes last because it builds text and may ask the animal
 * lists. One entry point tests the whole log, the other an earlier result, which is right only if
 * LogFilter::narrows held between the two filters. Results are row positions, so they go stale
 * once rows are removed.
 */
#include "pages/log/log_filter.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "pages/lists/animal_lists.h"
#include "pages/log/read_time.h"

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool anyKind(const LogFilter& filter) {
    return filter.fdxA || filter.fdxB || filter.withTemperature;
}

// Chosen kinds add up. Type 2 counts both as FDX-B and as a temperature tag, so fdxB alone shows
// types 1 and 2, while withTemperature alone shows type 2.
bool kindMatches(const TagData& tag, const LogFilter& filter) {
    if (!anyKind(filter)) {
        return true;
    }
    return (filter.fdxA && tag.tagType == 3) ||
           (filter.fdxB && (tag.tagType == 1 || tag.tagType == 2)) ||
           (filter.withTemperature && tag.tagType == 2);
}

bool periodMatches(const TagData& tag, const LogFilter& filter, const FilterContext& context) {
    switch (filter.period) {
        case LogFilter::Period::All:
            return true;
        case LogFilter::Period::Today:
            return read_time::dayOf(tag) == context.today;
        case LogFilter::Period::SevenDays: {
            const std::int64_t day = read_time::dayOf(tag);
            // Seven days including today: with today 100, days 94 to 100 pass, while 93 and a
            // future 101 do not.
            return day <= context.today && day > context.today - 7;
        }
    }
    return true;
}

bool windowMatches(const TagData& tag, const LogFilter& filter) {
    if (!filter.hasWindow) {
        return true;
    }
    const std::int64_t at = read_time::secondsOf(tag);
    return at >= filter.windowFrom && at < filter.windowTo;
}

// The tag number as the row writes it (upper-case hex), without allocating.
std::string_view numberText(const TagData& tag, char (&buffer)[16]) {
    // A negative or too large stored length is cut to the array's bounds. Each byte takes two
    // characters, so the 16-character buffer holds eight bytes at most.
    const auto length = static_cast<std::size_t>(
        std::clamp(tag.numberLength, 0, static_cast<int>(sizeof(tag.number))));
    for (std::size_t i = 0; i < length; ++i) {
        buffer[2 * i] = kHex[tag.number[i] >> 4];
        buffer[2 * i + 1] = kHex[tag.number[i] & 0x0F];
    }
    // The view points into the caller's buffer and must not outlive it.
    return {buffer, 2 * length};
}

bool digitsMatch(const TagData& tag, const std::string& digits) {
    if (digits.empty()) {
        return true;
    }
    char buffer[16];
    // A match may start in the middle of a byte: bytes 3A 5F read "3A5F", which contains "A5".
    return numberText(tag, buffer).find(digits) != std::string_view::npos ||
           AnimalLists::getInstance()->visualIdContains(tag, digits);
}

}  // namespace

bool LogFilter::isActive() const {
    return !digits.empty() || anyKind(*this) || period != Period::All || hasWindow;
}

bool LogFilter::narrows(const LogFilter& wider) const {
    // Same kinds, span and window, and the digits only grew around the
    // wider ones: every match of this one contains the wider digits.
    return fdxA == wider.fdxA && fdxB == wider.fdxB && withTemperature == wider.withTemperature &&
           period == wider.period && hasWindow == wider.hasWindow &&
           windowFrom == wider.windowFrom && windowTo == wider.windowTo &&
           digits.find(wider.digits) != std::string::npos;
}

std::string searchDigits(const std::string& typed) {
    std::string digits;
    // Typing "3a-5f g" gives "3A5F". If nothing is left, the empty result matches each row. The
    // unsigned char casts matter because the cctype functions are undefined for negative values.
    for (const char c : typed) {
        const auto upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (std::isxdigit(static_cast<unsigned char>(upper))) {
            digits.push_back(upper);
        }
    }
    return digits;
}

bool matchesFilter(const TagData& tag, const LogFilter& filter, const FilterContext& context) {
    return kindMatches(tag, filter) && periodMatches(tag, filter, context) &&
           windowMatches(tag, filter) && digitsMatch(tag, filter.digits);
}

std::vector<std::uint32_t> filterRows(std::span<const TagItem> rows, const LogFilter& filter,
                                      const FilterContext& context) {
    std::vector<std::uint32_t> shown;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (matchesFilter(rows[i].tag, filter, context)) {
            shown.push_back(static_cast<std::uint32_t>(i));
        }
    }
    shown.shrink_to_fit();
    return shown;
}

std::vector<std::uint32_t> narrowRows(std::span<const TagItem> rows,
                                      const std::vector<std::uint32_t>& candidates,
                                      const LogFilter& filter, const FilterContext& context) {
    std::vector<std::uint32_t> shown;
    for (const std::uint32_t index : candidates) {
        // A candidate past the end of the rows is skipped, not read.
        if (index < rows.size() && matchesFilter(rows[index].tag, filter, context)) {
            shown.push_back(index);
        }
    }
    shown.shrink_to_fit();
    return shown;
}
