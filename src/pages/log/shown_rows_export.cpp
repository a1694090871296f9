#include "pages/log/shown_rows_export.h"

#include <cstring>

#include "engine/file_utils.h"
#include "engine/log/log.h"
#include "pages/memory/csv_export.h"

namespace shown_rows_export {

bool write(const std::vector<TagData>& tags, const std::string& path) {
    if (tags.empty()) {
        return false;
    }
    // The records' stored image, so that the rows are those the whole
    // export would write for the same records.
    std::vector<unsigned char> image(tags.size() * sizeof(TagData));
    std::memcpy(image.data(), tags.data(), image.size());
    const std::string text =
        csv_export::logText(csv_export::logHeader(), image.data(), image.size());
    auto* files = engine::FileUtils::getInstance();
    if (files->writeStringToFile(text, path)) {
        return true;
    }
    // An older export left there would be shared later as if it were this one.
    if (files->isFileExist(path) && !files->removeFile(path)) {
        engine::log::warning("cannot remove the older export %s", path.c_str());
    }
    return false;
}

}  // namespace shown_rows_export
