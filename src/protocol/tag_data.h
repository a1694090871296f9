#pragma once

#include <bit>
#include <cstddef>
#include <type_traits>

// One decoded tag read. Its 120-byte image is the record format of the
// stored tag log, so the layout below is a storage format: fields back to
// back, little-endian, no padding.
struct TagData {
    unsigned char reserved[40]{};
    double longitude{};
    double latitude{};
    double positionExtra{};
    int tagType{};
    int rowNumber{};
    int year{};
    int month{};
    int day{};
    int hour{};
    int minute{};
    int second{};
    unsigned char number[8]{};
    int numberLength{};
    int temperatureUnit{};
    float temperature{};
    int recordNumber{};
};

static_assert(std::endian::native == std::endian::little, "the stored log is little-endian");
static_assert(std::is_trivially_copyable_v<TagData>);
static_assert(sizeof(TagData) == 120);
static_assert(offsetof(TagData, longitude) == 40);
static_assert(offsetof(TagData, latitude) == 48);
static_assert(offsetof(TagData, positionExtra) == 56);
static_assert(offsetof(TagData, tagType) == 64);
static_assert(offsetof(TagData, rowNumber) == 68);
static_assert(offsetof(TagData, year) == 72);
static_assert(offsetof(TagData, month) == 76);
static_assert(offsetof(TagData, day) == 80);
static_assert(offsetof(TagData, hour) == 84);
static_assert(offsetof(TagData, minute) == 88);
static_assert(offsetof(TagData, second) == 92);
static_assert(offsetof(TagData, number) == 96);
static_assert(offsetof(TagData, numberLength) == 104);
static_assert(offsetof(TagData, temperatureUnit) == 108);
static_assert(offsetof(TagData, temperature) == 112);
static_assert(offsetof(TagData, recordNumber) == 116);
