/*
 * Builds the CSV text of tag records and writes it for the memory list and for the stored log.
 * Both texts are made of rowForTag() rows; the log's begins with a header resource and takes its
 * records from raw bytes, the memory's has no header and takes them from a vector.
 * writeMemoryFile() and exportLog() share one flag for "no room", so lastExportHadNoRoom() has to
 * be asked before the next export runs.
 */
#include "pages/memory/csv_export.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <locale>
#include <sstream>

#include "engine/file_utils.h"
#include "engine/log/log.h"
#include "engine/settings_store.h"
#include "link/frame_codec.h"
#include "pages/memory/to_string_android.h"

namespace csv_export {

namespace {

std::string typeText(int tagType) {
    if (tagType == 1 || tagType == 2) {
        return "FDX-B";
    }
    if (tagType == 3) {
        return "FDX-A";
    }
    // Another type leaves the field empty; the row still writes its comma, so the later columns
    // keep their places.
    return {};
}

std::string dateTimeText(const TagData& tag) {
    // Room for six full-width ints: stored records may hold any values.
    std::array<char, 96> buffer{};
    // The widths are minimums: month 5 gives "05", a year of 124 gives "20124". Six 32-bit ints of
    // up to 11 characters, 7 fixed characters and the closing zero need 74 bytes.
    std::snprintf(buffer.data(), buffer.size(), "20%02d/%02d/%02d %02d:%02d:%02d", tag.year,
                  tag.month, tag.day, tag.hour, tag.minute, tag.second);
    return buffer.data();
}

std::string temperatureText(const TagData& tag) {
    if (tag.temperatureUnit != 0 && tag.temperatureUnit != 1) {
        return {};
    }
    // The same text as "%.1f", but with a decimal point in any locale.
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream.setf(std::ios::fixed, std::ios::floatfield);
    stream.precision(1);
    // The unit only picks the letter, the value is not converted: 38.5 with unit 0 gives "38.5C".
    stream << static_cast<double>(tag.temperature) << (tag.temperatureUnit == 0 ? 'C' : 'F');
    return stream.str();
}

// A stored record may claim any length; only the 8 number bytes exist.
int validNumberLength(const TagData& tag) {
    return std::clamp(tag.numberLength, 0, static_cast<int>(sizeof(tag.number)));
}

}  // namespace

std::string rowForTag(const TagData& tag) {
    std::string row = "\r\n";
    row += typeText(tag.tagType);
    row += ',';
    if (tag.recordNumber >= 1) {
        row += to_stringAndroid<int>(tag.recordNumber);
    }
    row += ',';
    row += charToString(tag.number, validNumberLength(tag));
    row += ',';
    row += dateTimeText(tag);
    // The position has a comma of its own; the quotes keep both numbers in one field.
    row += ",\"";
    row += to_stringAndroid<double>(tag.longitude);
    row += ", ";
    row += to_stringAndroid<double>(tag.latitude);
    row += "\",";
    row += temperatureText(tag);
    return row;
}

std::string memoryText(const std::vector<TagData>& tags) {
    std::string text;
    for (const TagData& tag : tags) {
        text += rowForTag(tag);
    }
    return text;
}

std::string logText(std::string_view header, const unsigned char* log, std::size_t length) {
    // The header needs no line break at its end, since each row brings its own in front.
    std::string text(header);
    if (log == nullptr) {
        return text;
    }
    // Only whole records pass: with 120-byte records and a length of 250, offsets 0 and 120 are
    // read and the last 10 bytes left.
    for (std::size_t offset = 0; offset + sizeof(TagData) <= length; offset += sizeof(TagData)) {
        TagData tag;
        // Copied out because a byte buffer need not be aligned for TagData.
        std::memcpy(&tag, log + offset, sizeof(TagData));
        text += rowForTag(tag);
    }
    return text;
}

std::string logHeader() {
    auto* files = engine::FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(kLogHeaderResource);
    if (fullPath.empty()) {
        return {};
    }
    const std::vector<unsigned char> bytes = files->getDataFromFile(fullPath);
    // Without a zero byte the search gives end(), and the whole resource is the header.
    const auto zero = std::find(bytes.begin(), bytes.end(), static_cast<unsigned char>(0));
    return {bytes.begin(), zero};
}

std::string savePath(const std::string& fileName) {
    auto* files = engine::FileUtils::getInstance();
    const std::string directory = files->getWritablePath();
    if (!files->isDirectoryExist(directory)) {
        files->createDirectory(directory);
    }
    return directory + fileName;
}

namespace {
bool exportNoRoom = false;
}  // namespace

bool writeMemoryFile(const std::vector<TagData>& tags, const std::string& path) {
    if (tags.empty()) {
        return false;
    }
    // Gone first, so a failed write never leaves an older export to share.
    auto* files = engine::FileUtils::getInstance();
    if (files->isFileExist(path) && !files->removeFile(path)) {
        engine::log::warning("cannot remove the older export %s", path.c_str());
    }
    const bool written = files->writeStringToFile(memoryText(tags), path);
    exportNoRoom = !written && files->lastWriteHadNoRoom();
    return written;
}

LogExport exportLog(const std::string& path) {
    // Cleared first, so an Empty or Written result does not carry the reason of an earlier
    // failure.
    exportNoRoom = false;
    auto* store = engine::SettingsStore::getInstance();
    std::vector<unsigned char> log;
    const auto status = store->readData(kStoredLogKey, log);
    // A failed read is kept apart from an empty log: it skips the write below and ends as Failed,
    // so an unreadable log is not reported as having no records.
    if (status == engine::SettingsStore::ReadStatus::Absent ||
        (status == engine::SettingsStore::ReadStatus::Found && log.empty())) {
        return LogExport::Empty;
    }
    auto* files = engine::FileUtils::getInstance();
    if (status == engine::SettingsStore::ReadStatus::Found &&
        files->writeStringToFile(logText(logHeader(), log.data(), log.size()), path)) {
        return LogExport::Written;
    }
    exportNoRoom = files->lastWriteHadNoRoom();
    // An older export left there would be shared later as if it were this one.
    if (files->isFileExist(path) && !files->removeFile(path)) {
        engine::log::warning("cannot remove the older export %s", path.c_str());
    }
    return LogExport::Failed;
}

bool writeLogFile(const std::string& path) {
    return exportLog(path) == LogExport::Written;
}

bool lastExportHadNoRoom() {
    return exportNoRoom;
}

}  // namespace csv_export
