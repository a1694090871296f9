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

// Writes and shares `tags` as `fileName`; false (after telling the user)
// when the file could not be written.
bool shareTags(std::span<const TagData> tags, const std::string& fileName);

// The stored tag log as "RFIDLOG.xlsx"; false when the log is empty or the
// file could not be written.
bool shareStoredLog();

}  // namespace spreadsheet_share
