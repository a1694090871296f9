// Writes spreadsheet exports into the directory given as the only argument,
// for openpyxl (an independent reader) to read back: "tags.xlsx" holds a few
// tags of every kind with two list columns, on two sheets whose names a
// spreadsheet would refuse as they are; "log.xlsx" is the tag log's
// spreadsheet, a sheet per session and the columns of two animal lists.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pages/lists/animal_lists.h"
#include "pages/lists/list_columns.h"
#include "pages/log/session_sheets.h"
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

TagData readAt(std::uint64_t national, int hour, int minute) {
    unsigned char bcd[6] = {};
    for (int i = 5; i >= 0; --i) {
        bcd[i] = static_cast<unsigned char>((national % 10) | ((national / 10 % 10) << 4));
        national /= 100;
    }
    TagData tag = fdxb(bcd);
    tag.hour = static_cast<unsigned char>(hour);
    tag.minute = static_cast<unsigned char>(minute);
    return tag;
}

// Two lists with columns of their own (one shared by name), three sessions
// (the last without reads) and four reads: in the first session, one of
// each list; in the second one not on any list; one outside every session.
bool writeLogBook(const std::string& out) {
    AnimalLists lists(out + "/lists.db");
    if (!lists
             .importBytes("EID;Visual ID;Name;Group;Notes\n"
                          "982000000001001;0042;Bella;North;lame left\n",
                          "Herd North")
             .ok() ||
        !lists.importBytes("EID,Visual ID,Group,Pen\n982000000002001,S-1,South,7\n", "Herd South")
             .ok()) {
        return false;
    }
    // 2024-03-05 in seconds from 2000-01-01.
    const std::int64_t day = std::int64_t{8830} * 86400;
    const std::vector<LogSession> sessions{
        {1, "Morning", day + 8 * 3600, day + 9 * 3600},
        {2, "Pen 3", day + 10 * 3600, day + 11 * 3600},
        {3, "Empty", day + 13 * 3600, day + 14 * 3600},
    };
    const std::vector<TagData> reads{readAt(1001, 8, 7), readAt(2001, 8, 30), readAt(777, 10, 15),
                                     readAt(1001, 12, 0)};
    const SessionSheets book(reads, sessions, "All reads");
    const bool written =
        xlsx_export::writeWorkbook(out + "/log.xlsx", book.sheets(), list_columns::of(lists));
    std::remove((out + "/lists.db").c_str());
    std::remove((out + "/lists.db-wal").c_str());
    std::remove((out + "/lists.db-shm").c_str());
    return written;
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
    const bool log = writeLogBook(out);
    return ok && plain && log ? 0 : 1;
}
