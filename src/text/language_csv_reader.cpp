#include "text/language_csv_reader.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/file_utils.h"
#include "engine/node.h"
#include "engine/settings_store.h"
#include "engine/widgets/text.h"

LanguageCsvReader* LanguageCsvReader::getInstance() {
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
        std::fprintf(stderr, "vantrel: the chosen language could not be stored\n");
    }
}

int LanguageCsvReader::getRowByID(const std::string& id) const {
    if (id.empty()) {
        return -1;
    }
    const Table& table = getTable();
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
    return row >= 0 && static_cast<std::size_t>(row) < brokenRows_.size() && brokenRows_[row];
}

std::vector<std::string> LanguageCsvReader::checkRows() {
    const Table& loaded = getTable();
    const bool quoteRanOver = std::any_of(loaded.begin(), loaded.end(), [](const Row& row) {
        return std::any_of(row.begin(), row.end(), [](const std::string& cell) {
            return cell.find('\n') != std::string::npos;
        });
    });
    std::vector<bool> openQuote(loaded.size(), false);
    if (quoteRanOver) {
        Table lines;
        openQuote.clear();
        const std::string path =
            engine::FileUtils::getInstance()->fullPathForFilename(getFileName());
        const std::string text = engine::FileUtils::getInstance()->getStringFromFile(path);
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) {
                end = text.size();
            }
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            start = end + 1;
            // The quote left open is closed at its line's end.
            const bool open = std::count(line.begin(), line.end(), '"') % 2 != 0;
            if (open) {
                line += '"';
            }
            Table parsed = parseText(line, getFileSep());
            lines.push_back(parsed.empty() ? Row{} : std::move(parsed.front()));
            openQuote.push_back(open);
        }
        replaceTable(std::move(lines));
    }
    const Table& table = getTable();
    brokenRows_.assign(table.size(), false);
    std::vector<std::string> messages;
    const std::size_t width = table.empty() ? 0 : table.front().size();
    for (std::size_t row = 1; row < table.size(); ++row) {
        const bool shortRow = table[row].size() < width;
        if (!shortRow && !openQuote[row]) {
            continue;
        }
        brokenRows_[row] = true;
        const std::string id = table[row].empty() ? std::string() : table[row][0];
        messages.push_back("vantrel: language table line " + std::to_string(row + 1) + " (\"" + id +
                           "\") " +
                           (openQuote[row] ? "leaves a quote open"
                                           : "has " + std::to_string(table[row].size()) + " of " +
                                                 std::to_string(width) + " fields") +
                           "; its texts show in English");
        std::fprintf(stderr, "%s\n", messages.back().c_str());
    }
    return messages;
}

const std::string& LanguageCsvReader::textAt(int row) const {
    // A negative row or column is out of range like any other.
    int column = currentColumn_;
    if (isBrokenRow(row)) {
        column = static_cast<int>(ZetLanguageType::English);
    }
    const auto col = column < 0 ? ~0U : static_cast<unsigned>(column);
    return getData(row < 0 ? ~0U : static_cast<unsigned>(row), col);
}

void LanguageCsvReader::resetLanguage(engine::Node* root) {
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
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

void LanguageCsvReader::relabel(engine::Node* node) const {
    if (!node->isTextLabel()) {
        return;
    }
    const int row = getRowByID(node->getName());
    if (row < 0) {
        return;
    }
    static_cast<engine::Text*>(node)->setString(textAt(row));
}
