#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A delimited text file loaded whole into rows of byte-string cells. The
// whole text is parsed at once, so a quoted cell may span lines. Cells keep
// the file's bytes exactly: no character-set conversion, no trimming, no
// removal of a byte-order mark.
//
// Field rules. A plain field runs up to the next separator (the row goes on)
// or the next line feed (the row ends; a CR just before that LF stays in the
// field). A CR that is neither followed by an LF before the next separator
// nor part of CR LF ends the row there and is dropped. A quoted field keeps
// separators and line ends, and "" stands for one quote; after its closing
// quote an LF or CR LF ends the row, and other bytes up to the next
// separator are appended to the field. A quote left open at the end of the
// text drops the row it belongs to.
class CSVReader {
  public:
    using Row = std::vector<std::string>;
    using Table = std::vector<Row>;

    CSVReader();
    virtual ~CSVReader() = default;
    CSVReader(const CSVReader&) = delete;
    CSVReader& operator=(const CSVReader&) = delete;

    // Every byte of `separators` separates fields; "" restores ",". Affects
    // later loads only.
    void setFileSep(const std::string& separators);
    const std::string& getFileSep() const { return separators_; }

    // Loads a resource file through the engine's search paths. True when the
    // table was loaded now or `path` is the file already loaded; false when
    // the file is missing, unreadable or empty (the table is then empty, and
    // a later call with the same path tries again).
    bool openFile(const std::string& path);
    const std::string& getFileName() const { return fileName_; }

    // The cell at 0-based `row` and `col`; "" when out of range. The
    // reference stays valid until the next load.
    const std::string& getData(unsigned row, unsigned col) const;

    // Index of the first row, from row 0, whose cell `col` equals `value`
    // byte for byte (a missing cell counts as ""); -1 when none does.
    int getRowsByColsAndValue(int col, const std::string& value) const;

    const Table& getTable() const { return table_; }
    std::size_t getRowCount() const { return table_.size(); }

    // The table that `text` parses into with the given separator set.
    static Table parseText(std::string_view text, std::string_view separators);

    // Appends every maximal run of `text` free of `delimiter`; runs of
    // delimiters give no empty pieces.
    void StringSplit(const std::string& text, std::vector<std::string>& pieces,
                     char delimiter) const;
    // Appends every field of `text` read by the field rules, without forming
    // rows: a line end only ends a field.
    void split(std::vector<std::string>& fields, const std::string& text) const;
    // Splits `text` into lines by counting fields: a line holds as many
    // separators as the first line has fields, and ends at the last line feed
    // before the separator that completes that count.
    void StringSplit(const std::string& text, std::vector<std::string>& lines) const;

  protected:
    // For a reader that repairs what it loaded.
    void replaceTable(Table table) { table_ = std::move(table); }

  private:
    std::string separators_;
    std::string fileName_;
    Table table_;
};
