/*
 * Lays out a tag read as 16 bytes: type, six time bytes, record number, five-byte tag number and
 * sensor byte; the last byte stays zero.
 */
#include "sim/tag_record.h"

namespace sim {

namespace {

// Packs two decimal digits into one byte: 24 becomes 2 * 16 + 4 = 0x24.
unsigned char bcd(int value) {
    return static_cast<unsigned char>(((value / 10) % 10) * 16 + value % 10);
}

}  // namespace

TagRecord makeTagRecord(int type, const ReadTime& time, int recordNumber, std::uint64_t number,
                        unsigned char rawTemperature) {
    TagRecord r{};
    r[0] = static_cast<unsigned char>(type);
    r[1] = bcd(time.year);
    r[2] = bcd(time.month);
    r[3] = bcd(time.day);
    r[4] = bcd(time.hour);
    r[5] = bcd(time.minute);
    r[6] = bcd(time.second);
    setRecordNumber(r, recordNumber);
    for (int i = 0; i < 5; ++i) {
        // The lowest byte lands in r[13]; bits above the fortieth are dropped.
        r[13 - i] = static_cast<unsigned char>((number >> (8 * i)) & 0xFF);
    }
    r[14] = type == kTypeFdxBWithTemperature ? rawTemperature : 0;
    return r;
}

int recordNumberOf(const TagRecord& record) {
    return record[7] * 256 + record[8];
}

// Keeps the low 16 bits, high byte first: 300 becomes 1 and 44.
void setRecordNumber(TagRecord& record, int recordNumber) {
    record[7] = static_cast<unsigned char>((recordNumber >> 8) & 0xFF);
    record[8] = static_cast<unsigned char>(recordNumber & 0xFF);
}

}  // namespace sim
