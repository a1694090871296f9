#pragma once

#include <span>
#include <string>
#include <vector>

#include "pages/log/session_store.h"
#include "pages/memory/xlsx_export.h"
#include "protocol/tag_data.h"

// The sheets of the log's spreadsheet: every read on the first sheet, then
// a sheet for each session that holds reads, named after it, oldest first.
// Without sessions (or none with reads) the one sheet is all there is.
class SessionSheets {
  public:
    SessionSheets(std::span<const TagData> tags, const std::vector<LogSession>& sessions,
                  const std::string& allName);
    SessionSheets(const SessionSheets&) = delete;
    SessionSheets& operator=(const SessionSheets&) = delete;

    // They point into this object and `tags`.
    const std::vector<xlsx_export::Sheet>& sheets() const { return sheets_; }

  private:
    std::vector<std::vector<TagData>> sessionTags_;
    std::vector<xlsx_export::Sheet> sheets_;
};
