/*
 * Builds workbooks with libxlsxwriter under a temporary ".part" name and puts them in place by a
 * rename once they are complete. Tag exports spread over as many sheets as the row limit demands,
 * while a plain text table gets exactly one. Both share the sheet naming, the cell formats and the
 * closing step. The first failed cell clears a flag that stops further writing, yet control still
 * reaches the closing step, which frees the workbook and deletes the temporary file. Rows must be
 * written top to bottom, because constant-memory mode flushes a row once a later one begins.
 */
#include "pages/memory/xlsx_export.h"

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>

#include "link/frame_codec.h"

namespace xlsx_export {

namespace {

// Marks a tag without a reading; 999 is exact in a float, so comparing with != is reliable.
constexpr float kNoTemperature = 999.0f;
// The spreadsheet format's limit on a sheet name, applied here to characters, not bytes.
constexpr std::size_t kSheetNameMax = 31;
// Data rows per sheet: the spreadsheet's row limit less the header row.
constexpr std::size_t kRowsPerSheet = LXW_ROW_MAX - 1;

// The values are zero-based sheet columns. The header names in writeHeader follow the same order,
// so a column added here needs its name at the same place there. The animal lists' columns start
// at kFirstListColumn, which is 8.
enum Column : lxw_col_t {
    kType,
    kRecordNumber,
    kTagNumber,
    kDateTime,
    kLongitude,
    kLatitude,
    kCelsius,
    kFahrenheit,
    kFirstListColumn,
};

// The workbook owns these formats and frees them when it closes, so the pointers must not be used
// after finish.
struct Formats {
    lxw_format* header = nullptr;
    lxw_format* text = nullptr;
    lxw_format* dateTime = nullptr;
    lxw_format* degrees = nullptr;
    lxw_format* temperature = nullptr;
};

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12 because it indexes the table; isRealDate checks that before calling.
// Year 2024, month 2 gives 29.
int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Stored records may hold any values (BCD nibbles above 9 decode to more
// than 99): only a real date becomes a date cell.
bool isRealDate(const TagData& tag) {
    if (tag.year < 0 || tag.year > 99 || tag.month < 1 || tag.month > 12) {
        return false;
    }
    return tag.day >= 1 && tag.day <= daysInMonth(2000 + tag.year, tag.month) && tag.hour >= 0 &&
           tag.hour <= 23 && tag.minute >= 0 && tag.minute <= 59 && tag.second >= 0 &&
           tag.second <= 59;
}

// Keeps impossible dates readable instead of dropping them: year 24, month 13, day 5 at 10:20:30
// gives "2024/13/05 10:20:30". Six ints of at most 11 characters, 7 fixed characters and the
// terminator need 74 bytes, so the buffer suffices for any values.
std::string dateText(const TagData& tag) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "20%02d/%02d/%02d %02d:%02d:%02d", tag.year, tag.month,
                  tag.day, tag.hour, tag.minute, tag.second);
    return buffer;
}

// Types other than 1, 2 and 3 give an empty text, which the library accepts without writing a
// cell.
const char* typeText(int tagType) {
    if (tagType == 1 || tagType == 2) {
        return "FDX-B";
    }
    if (tagType == 3) {
        return "FDX-A";
    }
    return "";
}

// Drops a UTF-8 text's last character, continuation bytes included.
void dropLastCharacter(std::string& text) {
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text.back());
        text.pop_back();
        // Bytes of the form 10xxxxxx continue a character, so the loop goes on to its lead byte:
        // for C3 A9 it removes A9, then C3, and stops.
        if ((byte & 0xC0) != 0x80) {
            return;
        }
    }
}

// Counts the bytes that begin a UTF-8 character, so a two-byte letter counts once.
std::size_t characterCount(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string truncatedName(std::string name, std::size_t maxCharacters) {
    while (characterCount(name) > maxCharacters) {
        dropLastCharacter(name);
    }
    return name;
}

// Makes a name the library will accept, since adding a sheet with an invalid or repeated name
// fails. The index matters only when nothing is left of the wanted name: index 2 gives "Sheet 3".
// The chosen name is recorded in `taken`, so one set must serve the whole workbook.
std::string cleanedSheetName(const std::string& wanted, std::size_t index,
                             std::set<std::string>& taken) {
    std::string name;
    for (const char c : wanted) {
        // The unsigned cast keeps UTF-8 bytes from 0x80 up out of the control-character test; as
        // negative chars they would be replaced too.
        const bool forbidden = std::strchr("[]:*?/\\", c) != nullptr || c == '\0' ||
                               (static_cast<unsigned char>(c) < 0x20);
        name += forbidden ? '_' : c;
    }
    // A leading or trailing apostrophe is not allowed either.
    if (!name.empty() && name.front() == '\'') {
        name.front() = '_';
    }
    name = truncatedName(name, kSheetNameMax);
    // Tested after the cut, because shortening can leave an apostrophe at the end.
    if (!name.empty() && name.back() == '\'') {
        name.back() = '_';
    }
    if (name.empty()) {
        name = "Sheet " + std::to_string(index + 1);
    }
    auto lowered = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    // Sheet names are unique regardless of case.
    std::string unique = name;
    // With "Herd" taken, "herd" becomes "herd (2)". The base is shortened to make room: the suffix
    // " (2)" has 4 characters, so at most 27 of the name remain.
    for (int n = 2; taken.count(lowered(unique)) != 0; ++n) {
        const std::string suffix = " (" + std::to_string(n) + ")";
        unique = truncatedName(name, kSheetNameMax - suffix.size()) + suffix;
    }
    taken.insert(lowered(unique));
    return unique;
}

Formats addFormats(lxw_workbook* workbook) {
    Formats formats;
    formats.header = workbook_add_format(workbook);
    format_set_bold(formats.header);
    formats.text = workbook_add_format(workbook);
    // The text format keeps an entry as text even when it is edited later in the spreadsheet.
    format_set_num_format(formats.text, "@");
    formats.dateTime = workbook_add_format(workbook);
    format_set_num_format(formats.dateTime, "yyyy-mm-dd hh:mm:ss");
    formats.degrees = workbook_add_format(workbook);
    format_set_num_format(formats.degrees, "0.000000");
    formats.temperature = workbook_add_format(workbook);
    format_set_num_format(formats.temperature, "0.0");
    return formats;
}

// Fills row 0, so it has to run before any data row of the sheet. The eight fixed names come first
// and the list's headers continue at the next column.
bool writeHeader(lxw_worksheet* sheet, const Formats& formats, const Headers& headers,
                 const ListColumns& list) {
    const std::string* names[] = {&headers.type,
                                  &headers.recordNumber,
                                  &headers.tagNumber,
                                  &headers.dateTime,
                                  &headers.longitude,
                                  &headers.latitude,
                                  &headers.temperatureCelsius,
                                  &headers.temperatureFahrenheit};
    bool ok = true;
    lxw_col_t column = 0;
    for (const std::string* name : names) {
        ok = ok && worksheet_write_string(sheet, 0, column++, name->c_str(), formats.header) ==
                       LXW_NO_ERROR;
    }
    for (const std::string& name : list.headers) {
        ok = ok && worksheet_write_string(sheet, 0, column++, name.c_str(), formats.header) ==
                       LXW_NO_ERROR;
    }
    worksheet_set_column(sheet, kType, kRecordNumber, 14, nullptr);
    worksheet_set_column(sheet, kTagNumber, kTagNumber, 16, formats.text);
    worksheet_set_column(sheet, kDateTime, kDateTime, 20, nullptr);
    worksheet_set_column(sheet, kLongitude, kFahrenheit, 16, nullptr);
    // Without list columns the last column would be 8 + 0 - 1 = 7, before the first.
    if (!list.headers.empty()) {
        worksheet_set_column(sheet, kFirstListColumn,
                             static_cast<lxw_col_t>(kFirstListColumn + list.headers.size() - 1), 16,
                             formats.text);
    }
    worksheet_freeze_panes(sheet, 1, 0);
    return ok;
}

// Writes one tag and returns false once a cell fails. Missing values leave their cells empty, so
// the columns stay aligned.
bool writeRow(lxw_worksheet* sheet, lxw_row_t row, const TagData& tag, const Formats& formats,
              const ListColumns& list) {
    bool ok =
        worksheet_write_string(sheet, row, kType, typeText(tag.tagType), nullptr) == LXW_NO_ERROR;
    if (tag.recordNumber >= 1) {
        ok = ok && worksheet_write_number(sheet, row, kRecordNumber, tag.recordNumber, nullptr) ==
                       LXW_NO_ERROR;
    }
    // A stored record may carry any length; the clamp keeps the read inside the number array.
    const int length = std::clamp(tag.numberLength, 0, static_cast<int>(sizeof(tag.number)));
    // Written as a string because a numeric cell would lose leading zeros and keep only about 15
    // significant digits.
    ok = ok &&
         worksheet_write_string(sheet, row, kTagNumber, charToString(tag.number, length).c_str(),
                                formats.text) == LXW_NO_ERROR;
    if (isRealDate(tag)) {
        // The tag holds a two-digit year, so 24 becomes 2024.
        lxw_datetime when{2000 + tag.year, tag.month,  tag.day,
                          tag.hour,        tag.minute, static_cast<double>(tag.second)};
        ok = ok && worksheet_write_datetime(sheet, row, kDateTime, &when, formats.dateTime) ==
                       LXW_NO_ERROR;
    } else {
        ok = ok && worksheet_write_string(sheet, row, kDateTime, dateText(tag).c_str(),
                                          formats.text) == LXW_NO_ERROR;
    }
    ok = ok && worksheet_write_number(sheet, row, kLongitude, tag.longitude, formats.degrees) ==
                   LXW_NO_ERROR;
    ok = ok && worksheet_write_number(sheet, row, kLatitude, tag.latitude, formats.degrees) ==
                   LXW_NO_ERROR;
    const bool hasReading = tag.temperature != kNoTemperature;
    // The value goes into the column of its own unit, 0 for Celsius and 1 for Fahrenheit, without
    // conversion; the other column stays empty, and an unknown unit writes neither.
    if (hasReading && (tag.temperatureUnit == 0 || tag.temperatureUnit == 1)) {
        const lxw_col_t column = tag.temperatureUnit == 0 ? kCelsius : kFahrenheit;
        ok = ok && worksheet_write_number(sheet, row, column, tag.temperature,
                                          formats.temperature) == LXW_NO_ERROR;
    }
    if (list.cellsFor && !list.headers.empty()) {
        if (const std::vector<std::string>* cells = list.cellsFor(tag)) {
            // Cells beyond the headers are dropped: five cells under three headers write three. A
            // null result from cellsFor leaves the list columns empty.
            const std::size_t count = std::min(cells->size(), list.headers.size());
            for (std::size_t i = 0; i < count && ok; ++i) {
                if (!(*cells)[i].empty()) {
                    ok = worksheet_write_string(sheet, row,
                                                static_cast<lxw_col_t>(kFirstListColumn + i),
                                                (*cells)[i].c_str(), formats.text) == LXW_NO_ERROR;
                }
            }
        }
    }
    return ok;
}

// "/data/a.xlsx" gives "/data", "/a.xlsx" gives "/" and a bare "a.xlsx" gives ".".
std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The finished temp file reaches the disk before the rename makes it the
// export, so a power cut never leaves a torn workbook under the real name.
bool syncFile(const std::string& path) {
    // A read-only descriptor is enough, as fsync flushes the file's data whichever descriptor
    // wrote it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Closing writes the file (and frees the workbook, also after a failed
// write); only a complete, synced file is renamed over `path`.
bool finish(lxw_workbook* workbook, bool written, const std::string& tempPath,
            const std::string& path) {
    // The close stands first in the condition so that it also runs when writing has already
    // failed.
    bool ok = workbook_close(workbook) == LXW_NO_ERROR && written;
    // The order matters: sync, then rename. An earlier export under the same name stays untouched
    // until the rename replaces it.
    ok = ok && syncFile(tempPath) && std::rename(tempPath.c_str(), path.c_str()) == 0;
    if (!ok) {
        std::remove(tempPath.c_str());
    }
    return ok;
}

}  // namespace

// Returns true only when the complete file stands at `path`. The sheets' tags are read during the
// call and must stay alive until it returns.
bool writeWorkbook(const std::string& path, const std::vector<Sheet>& sheets,
                   const ListColumns& list, const Headers& headers) {
    if (path.empty()) {
        return false;
    }
    // Being in the target's directory keeps the rename within one file system, where it replaces
    // the old file in a single step.
    const std::string tempPath = path + ".part";
    std::string tempDirectory = directoryOf(path);
    lxw_workbook_options options{};
    // Rows go to disk as they are written: a long log needs no more memory
    // than a short one.
    options.constant_memory = LXW_TRUE;
    // The library's own temporary files go beside the export, since the system's default directory
    // may not exist or be writable for an app.
    options.tmpdir = tempDirectory.data();
    // Lets the zip container exceed the 4 GB limits of the plain format.
    options.use_zip64 = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(tempPath.c_str(), &options);
    if (workbook == nullptr) {
        return false;
    }
    const Formats formats = addFormats(workbook);
    bool ok = true;
    std::set<std::string> takenNames;
    std::size_t sheetIndex = 0;
    // The index and the taken names run across the whole workbook, continuation sheets included.
    // Null means that either the sheet or its header row failed.
    auto addSheet = [&](const std::string& wanted) -> lxw_worksheet* {
        const std::string name = cleanedSheetName(wanted, sheetIndex++, takenNames);
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, name.c_str());
        if (sheet == nullptr || !writeHeader(sheet, formats, headers, list)) {
            return nullptr;
        }
        return sheet;
    };
    // With nothing to export the workbook still gets one sheet with the header row.
    if (sheets.empty()) {
        ok = addSheet("Tags") != nullptr;
    }
    for (const Sheet& wanted : sheets) {
        std::size_t done = 0;
        // The body runs at least once, so a sheet without tags still shows its headers. With
        // 1,048,576 tags the first pass writes 1,048,575 rows; the second adds a sheet of the same
        // name, which becomes "name (2)", for the last one.
        do {
            lxw_worksheet* sheet = addSheet(wanted.name);
            if (sheet == nullptr) {
                ok = false;
                break;
            }
            const std::size_t end = std::min(wanted.tags.size(), done + kRowsPerSheet);
            // `done` runs on over all sheets while `row` restarts below each header.
            for (lxw_row_t row = 1; done < end && ok; ++done, ++row) {
                ok = writeRow(sheet, row, wanted.tags[done], formats, list);
            }
        } while (ok && done < wanted.tags.size());
        if (!ok) {
            break;
        }
    }
    return finish(workbook, ok, tempPath, path);
}

// Writes every value as text on a single sheet, with the same temporary file and rename as
// writeWorkbook.
bool writeTextTable(const std::string& path, const std::string& sheetName,
                    const std::vector<std::string>& headers,
                    const std::vector<std::vector<std::string>>& rows) {
    if (path.empty()) {
        return false;
    }
    const std::string tempPath = path + ".part";
    std::string tempDirectory = directoryOf(path);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tempDirectory.data();
    lxw_workbook* workbook = workbook_new_opt(tempPath.c_str(), &options);
    if (workbook == nullptr) {
        return false;
    }
    const Formats formats = addFormats(workbook);
    std::set<std::string> taken;
    const std::string name = cleanedSheetName(sheetName, 0, taken);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, name.c_str());
    // A table does not continue on a second sheet; one that is too long fails before any cell is
    // written.
    bool ok = sheet != nullptr && rows.size() < kRowsPerSheet;
    for (std::size_t c = 0; c < headers.size() && ok; ++c) {
        ok = worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), headers[c].c_str(),
                                    formats.header) == LXW_NO_ERROR;
    }
    if (ok && !headers.empty()) {
        worksheet_set_column(sheet, 0, static_cast<lxw_col_t>(headers.size() - 1), 18,
                             formats.text);
        worksheet_freeze_panes(sheet, 1, 0);
    }
    for (std::size_t r = 0; r < rows.size() && ok; ++r) {
        // Rows may differ in length, and empty values leave their cells unwritten.
        for (std::size_t c = 0; c < rows[r].size() && ok; ++c) {
            if (!rows[r][c].empty()) {
                ok = worksheet_write_string(sheet, static_cast<lxw_row_t>(r + 1),
                                            static_cast<lxw_col_t>(c), rows[r][c].c_str(),
                                            formats.text) == LXW_NO_ERROR;
            }
        }
    }
    return finish(workbook, ok, tempPath, path);
}

bool writeTags(const std::string& path, std::span<const TagData> tags, const ListColumns& list,
               const Headers& headers, const std::string& sheetName) {
    return writeWorkbook(path, {Sheet{sheetName, tags}}, list, headers);
}

// The log is an array of TagData in its memory layout, so changing that struct changes how saved
// logs are read. Bytes after the last whole record are ignored: two and a half records give two
// tags.
std::vector<TagData> tagsOfStoredLog(const unsigned char* log, std::size_t length) {
    std::vector<TagData> tags;
    if (log == nullptr) {
        return tags;
    }
    tags.resize(length / sizeof(TagData));
    if (!tags.empty()) {
        // Copying the bytes avoids any demand on the alignment of `log`.
        std::memcpy(tags.data(), log, tags.size() * sizeof(TagData));
    }
    return tags;
}

}  // namespace xlsx_export
