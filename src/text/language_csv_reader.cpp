#include "text/language_csv_reader.h"

#include <cstdio>
#include <vector>

#include "engine/node.h"
#include "engine/settings_store.h"
#include "engine/widgets/text.h"

LanguageCsvReader* LanguageCsvReader::getInstance() {
    static LanguageCsvReader* const instance = [] {
        auto* reader = new LanguageCsvReader();
        // A missing table leaves every look-up empty; nothing to report.
        reader->openFile(kTablePath);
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

const std::string& LanguageCsvReader::textAt(int row) const {
    // A negative row or column is out of range like any other.
    const auto col = currentColumn_ < 0 ? ~0U : static_cast<unsigned>(currentColumn_);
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
