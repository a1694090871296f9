/*
 * Builds the result in one pass from left to right. Inserted values are not scanned again, so a
 * value that holds "{1}" comes out as written.
 */
#include "text/fill_text.h"

#include <cstddef>
#include <vector>

std::string fillText(std::string_view pattern, std::initializer_list<std::string_view> values) {
    const std::vector<std::string_view> given(values);
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size();) {
        // "{d}" with one digit d naming a given value.
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' &&
            pattern[i + 1] >= '0' && pattern[i + 1] <= '9') {
            const auto index = static_cast<std::size_t>(pattern[i + 1] - '0');
            // With two values given, "{2}" fails this test and its characters are copied one by
            // one below.
            if (index < given.size()) {
                out += given[index];
                i += 3;
                continue;
            }
        }
        out += pattern[i];
        ++i;
    }
    return out;
}
