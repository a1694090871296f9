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

}  // namespace shown_rows_export
