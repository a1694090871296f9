#pragma once

#include <string>
#include <vector>

#include "text/csv_reader.h"
#include "text/zet_language_type.h"

namespace engine {
class Node;
}

// The table of interface texts: row 0 is a header, column 0 of every other
// row an id, column N the text in the language whose type value is N. The
// chosen language is kept in the settings store under "Language_type".
class LanguageCsvReader : public CSVReader {
  public:
    static constexpr const char* kTablePath = "CSV/Language/Language.csv";
    static constexpr const char* kLanguageTypeKey = "Language_type";

    // The one instance; the first call loads the table.
    static LanguageCsvReader* getInstance();

    // A reader on no table yet, showing column 2. Loading is the caller's
    // (`openFile`); the app uses `getInstance()`.
    LanguageCsvReader() = default;

    // The stored language type; 2 when none is stored.
    static int getLanguageType();
    // Stores the type only: the caller relabels with `resetLanguage`.
    static void setLanguageType(ZetLanguageType type);

    // Row of `id` from row 1 down, compared byte for byte; -1 when absent.
    int getRowByID(const std::string& id) const;
    // The id's text in the current column; "" when absent.
    std::string getLanguageTextByID(const std::string& id) const;

    // Takes the stored language as the current column, then relabels `root`
    // and every node below it.
    void resetLanguage(engine::Node* root);
    // Relabels every node below `node` (not `node` itself) with the current
    // column.
    void resetLanguageInsert(engine::Node* node) const;

    int getCurrentColumn() const { return currentColumn_; }

    // Checks the loaded table: a row with fewer cells than the header, or
    // whose quote is left open, is broken (its texts show in English,
    // column 2, in every language). A quote left open runs over the rows
    // after it, so the table is then read again line by line (its texts
    // are one line each). Returns one message per broken row, each written
    // to the error output. `getInstance()` runs it after loading.
    std::vector<std::string> checkRows();
    bool isBrokenRow(int row) const;

  private:
    // Gives a plain text label named after an id that id's text.
    void relabel(engine::Node* node) const;
    const std::string& textAt(int row) const;

    int currentColumn_ = static_cast<int>(kDefaultLanguageType);
    std::vector<bool> brokenRows_;
};
