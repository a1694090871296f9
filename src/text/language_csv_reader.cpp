/*
 * Looks up interface texts by id and writes them into the text labels of a node tree. A look-up
 * turns the id into a row, then takes the cell in the current column, or in the English one when
 * the row is marked broken. The marks come from checkRows and are kept by row index, so it has to
 * run again after another load. Storing a language changes no look-up until resetLanguage takes
 * the stored value as the current column.
 */
#include "text/language_csv_reader.h"

#include <algorithm>
#include <vector>

#include "engine/file_utils.h"
#include "engine/log/log.h"
#include "engine/node.h"
#include "engine/settings_store.h"
#include "engine/widgets/text.h"

LanguageCsvReader* LanguageCsvReader::getInstance() {
    // Built once, on the first call, and never deleted, so callers may keep the pointer. The
    // stored language is not read here: texts come in English until resetLanguage runs.
    static LanguageCsvReader* const instance = [] {
        auto* reader = new LanguageCsvReader();
        // A missing table leaves every look-up empty; nothing to report.
        if (reader->openFile(kTablePath)) {
            reader->checkRows();
        }
        return reader;
    }();
    return instance;
}

int LanguageCsvReader::getLanguageType() {
    return engine::SettingsStore::getInstance()->getIntegerForKey(
        kLanguageTypeKey, static_cast<int>(kDefaultLanguageType));
}

void LanguageCsvReader::setLanguageType(ZetLanguageType type) {
    if (!engine::SettingsStore::getInstance()->setIntegerForKey(kLanguageTypeKey,
                                                                static_cast<int>(type))) {
        engine::log::error("the chosen language could not be stored");
    }
}

int LanguageCsvReader::getRowByID(const std::string& id) const {
    // An empty id would otherwise match the first row whose id cell is empty.
    if (id.empty()) {
        return -1;
    }
    const Table& table = getTable();
    // When an id occurs twice, the upper row wins.
    for (std::size_t row = 1; row < table.size(); ++row) {
        if (!table[row].empty() && table[row][0] == id) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

std::string LanguageCsvReader::getLanguageTextByID(const std::string& id) const {
    return textAt(getRowByID(id));
}

bool LanguageCsvReader::isBrokenRow(int row) const {
    // Until checkRows has run the list is empty and no row counts as broken; the -1 of a failed
    // search is covered too.
    return row >= 0 && static_cast<std::size_t>(row) < brokenRows_.size() && brokenRows_[row];
}

namespace {

bool quotesLeftOpen(const std::string& text) {
    // A doubled quote adds two and leaves the parity alone: a,"b has 1 quote and is open, a,"b""c"
    // has 4 and is closed.
    return std::count(text.begin(), text.end(), '"') % 2 != 0;
}

}  // namespace

std::vector<std::string> LanguageCsvReader::checkRows() {
    const Table& loaded = getTable();
    const std::size_t width = loaded.empty() ? 0 : loaded.front().size();
    // A row longer than the header also leads to the second reading, though extra fields alone do
    // not mark a row as broken below.
    const bool wellFormed = std::all_of(loaded.begin() + (loaded.empty() ? 0 : 1), loaded.end(),
                                        [width](const Row& row) { return row.size() == width; });
    std::vector<bool> openQuote(loaded.size(), false);
    if (!wellFormed) {
        // A quote left open runs over the rows after it. Read again line by
        // line: lines join while a quote is open only when together they
        // make one row of the header's width (a text of several lines).
        std::vector<std::string> lines;
        const std::string text = engine::FileUtils::getInstance()->getStringFromFile(
            engine::FileUtils::getInstance()->fullPathForFilename(getFileName()));
        // Each line loses its LF but keeps a CR before it. A line feed at the very end of the file
        // adds no empty line.
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) {
                end = text.size();
            }
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        constexpr std::size_t kMostLinesInOneText = 8;
        Table rows;
        openQuote.clear();
        for (std::size_t i = 0; i < lines.size();) {
            std::string joined = lines[i];
            std::size_t last = i;
            // The bound keeps one stray quote from pulling in line after line down to the next odd
            // one.
            while (quotesLeftOpen(joined) && last + 1 < lines.size() &&
                   last - i < kMostLinesInOneText) {
                joined += "\n" + lines[++last];
            }
            Table parsed = parseText(joined, getFileSep());
            // Example with a header of 3 fields: a,"b joined with c,d" closes the quote but gives
            // 2 fields, so the join is refused and the first line is read alone below. A single
            // line with closed quotes is taken at any width.
            if (!quotesLeftOpen(joined) && parsed.size() == 1 &&
                (last == i || parsed.front().size() == width)) {
                rows.push_back(std::move(parsed.front()));
                openQuote.push_back(false);
                i = last + 1;
                continue;
            }
            // Closed where its line ends.
            std::string line = lines[i];
            // Otherwise the CR would end up inside the cell that the added quote closes.
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            // The added quote turns a,"b into a,"b", which gives the cells a and b.
            parsed = parseText(line + '"', getFileSep());
            // An empty row still takes its place, so that rows and openQuote keep the same
            // indexes.
            rows.push_back(parsed.empty() ? Row{} : std::move(parsed.front()));
            openQuote.push_back(quotesLeftOpen(lines[i]));
            // Only this line is used up; the lines tried together with it are read afresh.
            ++i;
        }
        replaceTable(std::move(rows));
    }
    const Table& table = getTable();
    brokenRows_.assign(table.size(), false);
    std::vector<std::string> messages;
    for (std::size_t row = 1; row < table.size(); ++row) {
        const bool shortRow = table[row].size() < width;
        if (!shortRow && !openQuote[row]) {
            continue;
        }
        brokenRows_[row] = true;
        const std::string id = table[row].empty() ? std::string() : table[row][0];
        // A row that is both short and open is reported as open.
        messages.push_back("vantrel: language table row " + std::to_string(row) + " (\"" + id +
                           "\") " +
                           (openQuote[row] ? "leaves a quote open"
                                           : "has " + std::to_string(table[row].size()) + " of " +
                                                 std::to_string(width) + " fields") +
                           "; its texts show in English");
        // Passed as an argument, not as the format, because an id from the table may hold a
        // percent sign.
        engine::log::warning("%s", messages.back().c_str());
    }
    return messages;
}

const std::string& LanguageCsvReader::textAt(int row) const {
    // A negative row or column is out of range like any other.
    int column = currentColumn_;
    // A short row may still reach the English column; one with only two cells gives "".
    if (isBrokenRow(row)) {
        column = static_cast<int>(ZetLanguageType::English);
    }
    const auto col = column < 0 ? ~0U : static_cast<unsigned>(column);
    return getData(row < 0 ? ~0U : static_cast<unsigned>(row), col);
}

void LanguageCsvReader::resetLanguage(engine::Node* root) {
    // Comes before the null check, so a call with null still switches later look-ups.
    currentColumn_ = getLanguageType();
    if (root == nullptr) {
        return;
    }
    relabel(root);
    resetLanguageInsert(root);
}

void LanguageCsvReader::resetLanguageInsert(engine::Node* node) const {
    if (node == nullptr) {
        return;
    }
    // Depth first, a node before its children, children in order; kept on
    // an explicit stack so a deep tree cannot exhaust the call stack.
    std::vector<engine::Node*> pending(node->getChildren().rbegin(), node->getChildren().rend());
    while (!pending.empty()) {
        engine::Node* current = pending.back();
        pending.pop_back();
        relabel(current);
        const auto& children = current->getChildren();
        // Pushed last to first: with children A and B, A is popped next, and A's own children come
        // before B.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

void LanguageCsvReader::relabel(engine::Node* node) const {
    if (!node->isTextLabel()) {
        return;
    }
    const int row = getRowByID(node->getName());
    // A label whose name is no id keeps its text; textAt would blank it.
    if (row < 0) {
        return;
    }
    static_cast<engine::Text*>(node)->setString(textAt(row));
}
