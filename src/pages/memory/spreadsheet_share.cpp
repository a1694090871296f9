#include "pages/memory/spreadsheet_share.h"

#include "engine/settings_store.h"
#include "pages/memory/csv_export.h"
#include "pages/memory/share_file.h"
#include "pages/memory/xlsx_export.h"
#include "pages/result_dialogs.h"

namespace spreadsheet_share {

bool shareTags(std::span<const TagData> tags, const std::string& fileName) {
    const std::string path = csv_export::savePath(fileName);
    if (!xlsx_export::writeTags(path, tags, {}, xlsx_export::headersInLanguage())) {
        result_dialogs::showMessage("ExportFailed");
        return false;
    }
    ShareFile::ShareFileFile(path, [](bool /*shared*/) {});
    return true;
}

bool shareStoredLog() {
    const std::vector<unsigned char> log =
        engine::SettingsStore::getInstance()->getDataForKey(csv_export::kStoredLogKey);
    const std::vector<TagData> tags = xlsx_export::tagsOfStoredLog(log.data(), log.size());
    if (tags.empty()) {
        result_dialogs::showNoData();
        return false;
    }
    return shareTags(tags, xlsx_export::kLogFileName);
}

}  // namespace spreadsheet_share
