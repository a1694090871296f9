/*
 * Turns tags into a workbook file and hands that file to the share function. Every export goes
 * through one helper, which shares only after a successful write and otherwise shows a message and
 * returns false. The log exports first group the tags into sheets, and the stored log is decoded
 * from its saved bytes before that.
 */
#include "pages/memory/spreadsheet_share.h"

#include "engine/settings_store.h"
#include "pages/lists/animal_lists.h"
#include "pages/lists/list_columns.h"
#include "pages/log/session_sheets.h"
#include "pages/memory/csv_export.h"
#include "pages/memory/share_file.h"
#include "pages/memory/xlsx_export.h"
#include "pages/result_dialogs.h"
#include "text/language_csv_reader.h"

namespace spreadsheet_share {

namespace {

std::string allReadsName() {
    return LanguageCsvReader::getInstance()->getLanguageTextByID("XlsxSheet_All");
}

bool writeAndShare(const std::vector<xlsx_export::Sheet>& sheets, const std::string& fileName) {
    const std::string path = csv_export::savePath(fileName);
    if (!xlsx_export::writeWorkbook(
            path, sheets,
            list_columns::of(*AnimalLists::getInstance(), list_columns::titlesInLanguage()),
            xlsx_export::headersInLanguage())) {
        result_dialogs::showMessage("ExportFailed");
        return false;
    }
    ShareFile::ShareFileFile(path, [](bool /*shared*/) {});
    return true;
}

}  // namespace

bool shareTags(std::span<const TagData> tags, const std::string& fileName,
               const std::string& sheetName) {
    // The single sheet views the caller's tags without copying them, so they must stay alive until
    // the write returns.
    return writeAndShare({{sheetName.empty() ? allReadsName() : sheetName, tags}}, fileName);
}

bool shareLogTags(std::span<const TagData> tags, const std::string& fileName) {
    const SessionSheets book(tags, session_store::all(), allReadsName());
    return writeAndShare(book.sheets(), fileName);
}

bool shareStoredLog() {
    const std::vector<unsigned char> log =
        engine::SettingsStore::getInstance()->getDataForKey(csv_export::kStoredLogKey);
    const std::vector<TagData> tags = xlsx_export::tagsOfStoredLog(log.data(), log.size());
    // A log shorter than one whole record also ends here, since it decodes to no tags.
    if (tags.empty()) {
        result_dialogs::showNoData();
        return false;
    }
    return shareLogTags(tags, xlsx_export::kLogFileName);
}

}  // namespace spreadsheet_share
