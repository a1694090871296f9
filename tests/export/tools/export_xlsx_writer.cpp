// Writes spreadsheet exports into the directory given as the only argument,
// for openpyxl (an independent reader) to read back: "tags.xlsx" holds a few
// tags of every kind with two list columns, on two sheets whose names a
// spreadsheet would refuse as they are.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pages/memory/xlsx_export.h"

namespace {

TagData fdxb(const unsigned char (&number)[6]) {
    TagData tag;
    tag.tagType = 1;
    std::memcpy(tag.number, number, sizeof number);
    tag.numberLength = 6;
    tag.year = 24;
    tag.month = 3;
    tag.day = 5;
    tag.hour = 8;
    tag.minute = 7;
    tag.second = 6;
    tag.longitude = 113.9345678;
    tag.latitude = -22.5;
    tag.temperatureUnit = 0;
    tag.temperature = 999;
    return tag;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];

    std::vector<TagData> first;
    // Leading zeros, and a number long enough to turn into 1.2E+11 as a number.
    first.push_back(fdxb({0x00, 0x00, 0x00, 0x12, 0x34, 0x56}));
    first.push_back(fdxb({0x98, 0x51, 0x23, 0x45, 0x67, 0x89}));
    first[1].tagType = 2;
    first[1].recordNumber = 17;
    first[1].temperature = 38.5F;
    TagData fahrenheit = first[1];
    fahrenheit.temperatureUnit = 1;
    fahrenheit.temperature = 101.3F;
    first.push_back(fahrenheit);
    TagData fdxa;
    fdxa.tagType = 3;
    const unsigned char raw[] = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E};
    std::memcpy(fdxa.number, raw, sizeof raw);
    fdxa.numberLength = 5;
    // Not a real date: a stored record may hold anything.
    fdxa.year = 24;
    fdxa.month = 13;
    fdxa.day = 40;
    fdxa.temperatureUnit = -1;
    fdxa.temperature = 999;
    first.push_back(fdxa);

    const std::vector<TagData> second{fdxb({0x00, 0x09, 0x85, 0x12, 0x34, 0x56})};

    const std::vector<std::string> known{"0042", "Bella"};
    const std::vector<std::string> visualOnly{"A-7"};
    xlsx_export::ListColumns list;
    list.headers = {"Visual ID", "Name"};
    list.cellsFor = [&](const TagData& tag) -> const std::vector<std::string>* {
        if (tag.number[5] == 0x56) {
            return &known;
        }
        if (tag.number[5] == 0x89) {
            return &visualOnly;
        }
        return nullptr;
    };
    const bool ok = xlsx_export::writeWorkbook(
        out + "/tags.xlsx", {{"Morning: pen [3]", first}, {"morning: PEN [3]", second}}, list);
    const bool plain = xlsx_export::writeTags(out + "/plain.xlsx", second);
    return ok && plain ? 0 : 1;
}
