#pragma once

#include <array>
#include <cstdint>

namespace sim {

// The scanner's 16-byte record of one tag read, as it goes over the air.
using TagRecord = std::array<unsigned char, 16>;

struct ReadTime {
    int year = 24;  // two digits
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

inline constexpr int kTypeFdxB = 1;
inline constexpr int kTypeFdxBWithTemperature = 2;
inline constexpr int kTypeFdxA = 3;

// `number` is the 40-bit tag number (FDX-B) or five raw bytes, big-endian;
// `rawTemperature` is the sensor byte of type 2 records.
TagRecord makeTagRecord(int type, const ReadTime& time, int recordNumber, std::uint64_t number,
                        unsigned char rawTemperature = 0);

// Record number (bytes 7-8) of a record.
int recordNumberOf(const TagRecord& record);
void setRecordNumber(TagRecord& record, int recordNumber);

}  // namespace sim
