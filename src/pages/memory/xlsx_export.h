#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "protocol/tag_data.h"

// The spreadsheet export: tag records as an .xlsx workbook that a
// spreadsheet opens without mangling them. Beside the CSV export, which
// stays as it is.
//
// Columns of every sheet, after one header row:
//   type (text) | record number (number; blank when 0) | tag number (text
//   cell, so leading zeros stay and nothing turns into 1.2E+11) | date and
//   time (a real date-time cell; text when the record's date is not a real
//   one) | longitude | latitude (numbers) | temperature °C | temperature °F
//   (numbers in the column of the tag's unit; blank without a reading)
//   | then the list columns, if any (text).
//
// Callable without any page or language table: pass the tags, a path and,
// if wanted, list columns and header texts. Usable from a command line:
//
//   std::vector<TagData> tags = xlsx_export::tagsOfStoredLog(bytes.data(), bytes.size());
//   bool ok = xlsx_export::writeTags("/tmp/herd.xlsx", tags);
namespace xlsx_export {

inline constexpr const char* kLogFileName = "RFIDLOG.xlsx";
inline constexpr const char* kMemoryFileName = "RFIDMemory.xlsx";

// The header row's texts; English unless the caller passes the user's
// language (see `headersInLanguage`). The unit belongs in the temperature
// headers, as the cells hold bare numbers.
struct Headers {
    std::string type = "Tag type";
    std::string recordNumber = "Record number";
    std::string tagNumber = "Tag number";
    std::string dateTime = "Date and time";
    std::string longitude = "Longitude";
    std::string latitude = "Latitude";
    std::string temperatureCelsius = "Temperature (°C)";
    std::string temperatureFahrenheit = "Temperature (°F)";
};

// Extra text columns after the tag's own ones, for example an animal list's
// visual ID and name. `cellsFor` gives a tag's cells in header order, or
// nullptr when it has none (the row's list cells stay blank); the pointer
// only has to live until the next call. Fewer cells than headers leave the
// rest blank; more are dropped.
struct ListColumns {
    std::vector<std::string> headers;
    std::function<const std::vector<std::string>*(const TagData&)> cellsFor;
};

// One worksheet: its tab name (cleaned to what a spreadsheet accepts:
// at most 31 characters, none of []:*?/\, unique; "Sheet N" when empty)
// and its tags in row order. A sheet longer than a spreadsheet's row limit
// goes on in a further sheet.
struct Sheet {
    std::string name;
    std::span<const TagData> tags;
};

// Writes the workbook to `path`: into a temp file beside it, renamed over
// `path` only once complete. True exactly when `path` now holds the whole
// workbook; on false an older file at `path` is left as it was. An empty
// list of sheets writes one sheet with the header row only.
[[nodiscard]] bool writeWorkbook(const std::string& path, const std::vector<Sheet>& sheets,
                                 const ListColumns& list = {}, const Headers& headers = {});

// One sheet named `sheetName` holding `tags`.
[[nodiscard]] bool writeTags(const std::string& path, std::span<const TagData> tags,
                             const ListColumns& list = {}, const Headers& headers = {},
                             const std::string& sheetName = "Tags");

// A sheet of text cells only (every cell a text cell, so numbers keep their
// zeros): a bold header row, then `rows`. Written whole or not at all, as
// `writeWorkbook`.
[[nodiscard]] bool writeTextTable(const std::string& path, const std::string& sheetName,
                                  const std::vector<std::string>& headers,
                                  const std::vector<std::vector<std::string>>& rows);

// The complete 120-byte records of a stored log, in stored order (a shorter
// remainder is ignored).
std::vector<TagData> tagsOfStoredLog(const unsigned char* log, std::size_t length);

// The header texts in the app's current language (falling back to the
// English defaults for any text the language table lacks).
Headers headersInLanguage();

}  // namespace xlsx_export
