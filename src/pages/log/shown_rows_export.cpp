/*
 * Turns a list of log records into a file and shares it. offer() asks which kind of file is
 * wanted; the CSV choice goes through write(), which uses the log export's own formatter and path,
 * and the spreadsheet choice hands the records to spreadsheet_share. An empty list stops both
 * functions before anything is asked or written.
 */
#include "pages/log/shown_rows_export.h"

#include <cstring>

#include "engine/file_utils.h"
#include "engine/log/log.h"
#include "pages/memory/csv_export.h"
#include "pages/memory/share_file.h"
#include "pages/memory/spreadsheet_share.h"
#include "pages/result_dialogs.h"
#include "pages/save_notice.h"
#include "views/export_choice.h"

namespace shown_rows_export {

bool write(const std::vector<TagData>& tags, const std::string& path) {
    if (tags.empty()) {
        return false;
    }
    // The records' stored image, so that the rows are those the whole
    // export would write for the same records.
    std::vector<unsigned char> image(tags.size() * sizeof(TagData));
    // logText() reads whole TagData images back to back, which is how the vector holds them: two
    // tags give 2 * sizeof(TagData) bytes and so two rows.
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

void offer(std::vector<TagData> tags, std::string sheetName) {
    if (tags.empty()) {
        result_dialogs::showNoData();
        return;
    }
    // The choice arrives through a callback, so the tags and the sheet name are moved into it and
    // do not depend on the caller's copies.
    export_choice::show(
        [tags = std::move(tags), sheetName = std::move(sheetName)](export_choice::Kind kind) {
            if (kind == export_choice::Kind::Spreadsheet) {
                if (sheetName.empty()) {
                    spreadsheet_share::shareLogTags(tags, "RFIDLOG.xlsx");
                } else {
                    spreadsheet_share::shareTags(tags, "RFIDLOG.xlsx", sheetName);
                }
                return;
            }
            const std::string path = csv_export::logSaveFile();
            if (!write(tags, path)) {
                save_notice::show(save_notice::What::ExportFailed,
                                  engine::FileUtils::getInstance()->lastWriteHadNoRoom());
                return;
            }
            ShareFile::ShareFileFile(path, [](bool /*shared*/) {});
        });
}

}  // namespace shown_rows_export
