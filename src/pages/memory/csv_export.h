#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/tag_data.h"

// The CSV exports of the two tag lists. Both share one row format: each row
// is preceded (not followed) by "\r\n" and holds six fields,
//   type,record number,tag number,20yy/mm/dd hh:mm:ss,"longitude, latitude",temperature
// The pages call these: MemoryScene::getSaveFile / writeToFile and
// LOGLayer::getSaveFile / saveToCsvFile are thin wrappers.
namespace csv_export {

inline constexpr const char* kMemoryFileName = "RFIDMemory.csv";
inline constexpr const char* kLogFileName = "RFIDLOG.csv";
inline constexpr const char* kLogHeaderResource = "CSV/RFID/RFIDLOG.csv";
inline constexpr const char* kStoredLogKey = "Reader_tag_data";

// One row: "\r\n" and the six fields of `tag`; ASCII only.
std::string rowForTag(const TagData& tag);

// The memory export text: one row per tag, in order, no header.
std::string memoryText(const std::vector<TagData>& tags);

// The log export text: `header`, then one row per complete 120-byte record
// of the stored log `log` (a shorter remainder is ignored).
std::string logText(std::string_view header, const unsigned char* log, std::size_t length);

// The header resource of the log export: its text before the first zero
// byte; "" when the resource is missing or empty.
std::string logHeader();

// Writable directory + `fileName`, the directory created when missing.
std::string savePath(const std::string& fileName);
inline std::string memorySaveFile() {
    return savePath(kMemoryFileName);
}
inline std::string logSaveFile() {
    return savePath(kLogFileName);
}

// Writes the memory export of `tags` to `path` in one piece, removing any
// older file first. An empty list leaves the file alone and gives false;
// true when the file was written.
[[nodiscard]] bool writeMemoryFile(const std::vector<TagData>& tags, const std::string& path);

enum class LogExport {
    Written,
    // The stored log holds no record: nothing was written.
    Empty,
    // The stored log could not be read or the file not written: no file
    // is left at the path, so no older export can pass for this one.
    Failed,
};

// Writes the log export of the stored log (settings key "Reader_tag_data")
// to `path` in one piece, replacing any older file.
[[nodiscard]] LogExport exportLog(const std::string& path);
// True only when the file was written.
[[nodiscard]] bool writeLogFile(const std::string& path);
// The last failed export ran out of room (rather than failing otherwise).
bool lastExportHadNoRoom();

}  // namespace csv_export
