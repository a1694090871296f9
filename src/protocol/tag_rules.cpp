/*
 * Range-checks a tag's type first and then its date and time, and describes the first failure in
 * words, so an empty text is the only sign that the tag passed.
 */
#include "protocol/tag_rules.h"

#include <cstdio>
#include <cstring>

namespace tag_rules {

namespace {

// The month indexes the table and must already be 1 to 12; problemOf tests it earlier in the same
// && chain.
int daysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Two-digit years are 2000-2099, where every fourth year is a leap year.
    if (month == 2 && year % 4 == 0) {
        return 29;
    }
    return kDays[month - 1];
}

}  // namespace

std::string problemOf(const TagData& tag) {
    if (tag.tagType < 1 || tag.tagType > 3) {
        return "unknown tag type " + std::to_string(tag.tagType);
    }
    const bool dateExists = tag.year >= 0 && tag.year <= 99 && tag.month >= 1 && tag.month <= 12 &&
                            tag.day >= 1 && tag.day <= daysIn(tag.year, tag.month);
    const bool timeExists = tag.hour >= 0 && tag.hour <= 23 && tag.minute >= 0 &&
                            tag.minute <= 59 && tag.second >= 0 && tag.second <= 59;
    if (!dateExists || !timeExists) {
        char text[96];
        std::snprintf(text, sizeof text, "a date that cannot exist (%d-%d-%d %d:%d:%d)", tag.year,
                      tag.month, tag.day, tag.hour, tag.minute, tag.second);
        return text;
    }
    return {};
}

bool isTagRecord(const unsigned char* record) {
    TagData tag;
    // Copying the bytes lets `record` have any alignment, which reading it through a TagData
    // pointer would not.
    std::memcpy(&tag, record, sizeof tag);
    return isTag(tag);
}

}  // namespace tag_rules
