/*
 * Lays out the animal columns once, then hands back a callback that fills them for one read at a
 * time. The layout step gives the lists' columns their places in a combined row; the callback
 * looks up the read's tag and copies the matching animal's cells to those places. The layout and
 * the row buffer are shared with the callback, so they live as long as it does.
 */
#include "pages/lists/list_columns.h"

#include <map>
#include <memory>
#include <vector>

#include "text/language_csv_reader.h"

namespace list_columns {

namespace {

constexpr std::size_t kFixed = 3;  // visual ID, name, list

}  // namespace

xlsx_export::ListColumns of(AnimalLists& lists, const Titles& titles) {
    xlsx_export::ListColumns columns;
    const std::vector<AnimalList>& all = lists.lists();
    if (all.empty()) {
        return columns;
    }
    columns.headers = {titles.visualId, titles.name, titles.list};
    // For each list, the spreadsheet column of each of its own columns
    // (none for its visual ID and name, which have theirs).
    auto placeOf = std::make_shared<std::map<const AnimalList*, std::vector<int>>>();
    // Title to spreadsheet column. The three fixed titles are not entered here, so an ordinary
    // list column that happens to be headed "List" gets a column of its own.
    std::map<std::string, int> byHeader;
    for (const AnimalList& list : all) {
        std::vector<int>& place = (*placeOf)[&list];
        for (std::size_t k = 0; k < list.headers().size(); ++k) {
            const int column = static_cast<int>(k);
            if (column == list.visualColumn() || column == list.nameColumn()) {
                place.push_back(-1);
                continue;
            }
            // A column without a name in its file is the list's own.
            const std::string& header = list.headers()[k];
            const std::string title =
                header.empty() ? list.name() + " (" + std::to_string(k + 1) + ")" : header;
            // emplace leaves an existing entry alone and returns it, which is how lists share a
            // column: the first new title gets 3, the next 4, and a later list using the first
            // title gets 3 again without another header.
            const auto [at, added] =
                byHeader.emplace(title, static_cast<int>(columns.headers.size()));
            if (added) {
                columns.headers.push_back(title);
            }
            place.push_back(at->second);
        }
    }
    // One buffer serves all reads, so the row that cellsFor points to must be used before the next
    // match overwrites it.
    auto cells = std::make_shared<std::vector<std::string>>();
    const std::size_t width = columns.headers.size();
    columns.cellsFor = [&lists, placeOf, cells,
                        width](const TagData& tag) -> const std::vector<std::string>* {
        const std::optional<AnimalLists::Match> match = lists.find(tag);
        if (!match) {
            return nullptr;
        }
        cells->assign(width, std::string());
        (*cells)[0] = std::string(match->visualId());
        (*cells)[1] = std::string(match->name());
        (*cells)[2] = match->list->name();
        const auto place = placeOf->find(match->list);
        if (place != placeOf->end()) {
            for (std::size_t k = 0; k < place->second.size(); ++k) {
                const int column = place->second[k];
                // Passes over the -1 entries, whose values already stand in the fixed columns.
                if (column >= static_cast<int>(kFixed)) {
                    (*cells)[static_cast<std::size_t>(column)] =
                        std::string(match->list->cell(*match->animal, static_cast<int>(k)));
                }
            }
        }
        return cells.get();
    };
    return columns;
}

Titles titlesInLanguage() {
    const LanguageCsvReader* language = LanguageCsvReader::getInstance();
    Titles titles;
    // Each pair points into titles; a text that comes back empty leaves the English default in
    // place.
    for (auto [id, text] :
         {std::pair{"XlsxCol_VisualId", &titles.visualId}, std::pair{"XlsxCol_Name", &titles.name},
          std::pair{"XlsxCol_List", &titles.list}}) {
        std::string translated = language->getLanguageTextByID(id);
        if (!translated.empty()) {
            *text = std::move(translated);
        }
    }
    return titles;
}

}  // namespace list_columns
