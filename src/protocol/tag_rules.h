#pragma once

#include <string>

#include "protocol/tag_data.h"

// What a record must be to stand for a tag read: a known tag type (1 and 2
// FDX-B, 3 FDX-A) and a date and time that exist (two-digit year 00-99,
// read as 20yy). A corrupted radio frame or stored record fails these.
namespace tag_rules {

// "" when `tag` can be a tag read, else what is wrong with it.
std::string problemOf(const TagData& tag);
inline bool isTag(const TagData& tag) {
    return problemOf(tag).empty();
}
// The same for a 120-byte record image.
bool isTagRecord(const unsigned char* record);

}  // namespace tag_rules
