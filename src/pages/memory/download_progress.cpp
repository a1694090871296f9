/*
 * Fills a progress template with two numbers, each grouped by groupedNumber() before
 * progressText() copies the pattern from left to right.
 */
#include "pages/memory/download_progress.h"

#include <cstdlib>

namespace download_progress {

namespace {

constexpr const char* kNoBreakSpace = "\u00A0";

}  // namespace

std::string groupedNumber(long long value) {
    const bool negative = value < 0;
    // Digits of the magnitude, built without negating (the lowest value has none).
    std::string digits;
    // Runs at least once, so 0 gives "0". For a negative value the remainder is zero or negative:
    // -45 yields 5, then 4.
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + std::llabs(value % 10)));
        value /= 10;
    } while (value != 0);
    std::string grouped;
    // The first group takes the digits left over: 3200 splits into "3" and "200", while six digits
    // start with a full three.
    const std::size_t first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    grouped.append(digits, 0, first);
    for (std::size_t at = first; at < digits.size(); at += 3) {
        grouped += kNoBreakSpace;
        grouped.append(digits, at, 3);
    }
    return negative ? "-" + grouped : grouped;
}

std::string progressText(const std::string& pattern, int done, int total) {
    const std::string doneText = groupedNumber(done);
    const std::string totalText = groupedNumber(total);
    std::string text;
    for (std::size_t i = 0; i < pattern.size();) {
        if (pattern.compare(i, 3, "{0}") == 0) {
            text += doneText;
            i += 3;
        } else if (pattern.compare(i, 3, "{1}") == 0) {
            text += totalText;
            i += 3;
        } else {
            text += pattern[i];
            ++i;
        }
    }
    return text;
}

}  // namespace download_progress
