/*
 * Runs a table of tag values through the two checks of tag_rules and expects the same verdict from
 * both. tagOf fills a TagData field by field; the loop then passes it to isTag as a struct and to
 * isTagRecord as the bytes of that same object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/tag_rules.h"

namespace {

TagData tagOf(int type, int year, int month, int day, int hour, int minute, int second) {
    TagData tag;
    tag.tagType = type;
    tag.year = year;
    tag.month = month;
    tag.day = day;
    tag.hour = hour;
    tag.minute = minute;
    tag.second = second;
    return tag;
}

TEST(TagRules, KnownTypeAndARealDateMakeATag) {
    struct Case {
        const char* name;
        TagData tag;
        bool isTag;
    };
    // Years have two digits: 0 and 99 pass, 100 fails. 29 February passes for 24 and fails for 23.
    // From that failing row down to "year 100" the type stays 1 and one field is wrong.
    const std::vector<Case> cases = {
        {"FDX-B", tagOf(1, 24, 5, 17, 13, 1, 2), true},
        {"FDX-B with temperature", tagOf(2, 0, 1, 1, 0, 0, 0), true},
        {"FDX-A, last second of a year", tagOf(3, 99, 12, 31, 23, 59, 59), true},
        {"leap day", tagOf(1, 24, 2, 29, 9, 0, 0), true},
        {"type 0", tagOf(0, 24, 5, 17, 13, 1, 2), false},
        {"type 4", tagOf(4, 24, 5, 17, 13, 1, 2), false},
        {"type 255 (a frame of 0xFF)", tagOf(255, 165, 165, 165, 165, 165, 165), false},
        {"type 65, dated 41-41-41 41:41:41", tagOf(65, 41, 41, 41, 41, 41, 41), false},
        {"29 February of a common year", tagOf(1, 23, 2, 29, 9, 0, 0), false},
        {"31 April", tagOf(1, 24, 4, 31, 9, 0, 0), false},
        {"month 0", tagOf(1, 24, 0, 1, 9, 0, 0), false},
        {"day 0", tagOf(1, 24, 1, 0, 9, 0, 0), false},
        {"hour 24", tagOf(1, 24, 1, 1, 24, 0, 0), false},
        {"minute 60", tagOf(1, 24, 1, 1, 0, 60, 0), false},
        {"second 60", tagOf(1, 24, 1, 1, 0, 0, 60), false},
        {"year 100", tagOf(1, 100, 1, 1, 0, 0, 0), false},
        {"all zero", TagData{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tag_rules::isTag(c.tag), c.isTag) << tag_rules::problemOf(c.tag);
        // Reading the struct in place ties this check to the memory layout of TagData.
        EXPECT_EQ(tag_rules::isTagRecord(reinterpret_cast<const unsigned char*>(&c.tag)), c.isTag);
    }
}

}  // namespace
