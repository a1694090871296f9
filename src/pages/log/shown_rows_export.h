#pragma once

#include <string>
#include <vector>

#include "protocol/tag_data.h"

// The log export of a filtered view: the same file, header and row format as
// the export of the whole log, with the rows shown, oldest first.
namespace shown_rows_export {

// False, writing nothing, when `tags` is empty; otherwise whether the file
// was written.
[[nodiscard]] bool write(const std::vector<TagData>& tags, const std::string& path);

// The whole log's choice of file for `tags` (the rows of a filtered view, a
// session's reads): the CSV as write() makes it, or the spreadsheet; the
// chosen file is written and shared, or the user told why not. Nothing is
// asked when `tags` is empty: the "no data" notice instead. The spreadsheet
// is the log's (a sheet per session besides all reads) unless `sheetName`
// names its one sheet (a session's own export).
void offer(std::vector<TagData> tags, std::string sheetName = "");

}  // namespace shown_rows_export
