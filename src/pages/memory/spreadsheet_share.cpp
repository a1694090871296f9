#include "pages/memory/spreadsheet_share.h"

#include <memory>

#include "engine/settings_store.h"
#include "pages/lists/animal_lists.h"
#include "pages/memory/csv_export.h"
#include "pages/memory/share_file.h"
#include "pages/memory/xlsx_export.h"
#include "pages/result_dialogs.h"
#include "text/language_csv_reader.h"

namespace spreadsheet_share {

namespace {

xlsx_export::ListColumns listColumns() {
    xlsx_export::ListColumns columns;
    AnimalLists* lists = AnimalLists::getInstance();
    if (lists->lists().empty()) {
        return columns;
    }
    // The animal's visual ID and name from the list that holds it (the one
    // imported last, as on the rows), and that list's name.
    columns.headers = {LanguageCsvReader::getInstance()->getLanguageTextByID("XlsxCol_VisualId"),
                       LanguageCsvReader::getInstance()->getLanguageTextByID("XlsxCol_Name"),
                       LanguageCsvReader::getInstance()->getLanguageTextByID("XlsxCol_List")};
    auto cells = std::make_shared<std::vector<std::string>>();
    columns.cellsFor = [lists, cells](const TagData& tag) -> const std::vector<std::string>* {
        const std::optional<AnimalLists::Match> match = lists->find(tag);
        if (!match) {
            return nullptr;
        }
        *cells = {std::string(match->visualId()), std::string(match->name()), match->list->name()};
        return cells.get();
    };
    return columns;
}

}  // namespace

bool shareTags(std::span<const TagData> tags, const std::string& fileName) {
    const std::string path = csv_export::savePath(fileName);
    if (!xlsx_export::writeTags(path, tags, listColumns(), xlsx_export::headersInLanguage())) {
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
