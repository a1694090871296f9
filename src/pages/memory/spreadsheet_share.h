#pragma once

#include <span>
#include <string>

#include "protocol/tag_data.h"

// The spreadsheet choice of the export buttons: writes the tags as an .xlsx
// workbook in the writable directory, with the loaded animal lists' columns
// and the header row in the user's language, and hands it to the same share
// function as the CSV. A file that could not be written is not shared: the
// user is told instead.
namespace spreadsheet_share {

// Writes and shares `tags` as `fileName`, on one sheet named `sheetName`
// ("" for the language's "All reads"; a session's own export passes the
// session's name); false (after telling the user) when the file could not
// be written.
bool shareTags(std::span<const TagData> tags, const std::string& fileName,
               const std::string& sheetName = "");

// Reads of the tag log (all of it, or the rows shown) as `fileName`: every
// read on the first sheet, then a sheet per session that holds some of
// them. False (after telling the user) when it could not be written.
bool shareLogTags(std::span<const TagData> tags, const std::string& fileName);

// The stored tag log as "RFIDLOG.xlsx", a sheet per session; false when the
// log is empty or the file could not be written.
bool shareStoredLog();

}  // namespace spreadsheet_share
