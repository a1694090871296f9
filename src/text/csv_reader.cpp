/*
 * Turns separated text into a table of rows and fields, and splits loose strings. The field reader
 * takes a start index and returns one field with the index where it ended; the table builder and
 * the field splitter resume one past that index until it reaches the text length. Opening a file
 * replaces the table that the lookups search. The two StringSplit overloads scan the bytes
 * themselves and give quotes no special meaning.
 */
#include "text/csv_reader.h"

#include <array>
#include <cstddef>
#include <utility>

#include "engine/file_utils.h"

namespace {

constexpr std::size_t kNotFound = std::string_view::npos;
constexpr std::string_view kDefaultSeparators = ",";

struct Field {
    std::string bytes;
    std::size_t end = 0;  // index of the byte that closed the field (or the length)
    bool endsRow = false;
};

// Keeps a view of the text, not a copy, so the string passed in must outlive the reader.
class FieldReader {
  public:
    FieldReader(std::string_view text, std::string_view separators) : text_(text) {
        for (const char c : separators) {
            // The cast matters where char is signed: a byte above 127 would otherwise give a
            // negative index.
            isSeparator_[static_cast<unsigned char>(c)] = true;
        }
    }

    Field read(std::size_t p) {
        // A quote counts only as the first byte of a field; in a"b it is ordinary content.
        if (p < text_.size() && text_[p] == '"') {
            return readQuoted(p + 1);
        }
        return readPlain(p);
    }

    bool isSeparator(char c) const { return isSeparator_[static_cast<unsigned char>(c)]; }

  private:
    Field readPlain(std::size_t p) {
        const std::size_t n = text_.size();
        for (std::size_t i = p; i < n; ++i) {
            const char byte = text_[i];
            if (isSeparator(byte)) {
                return {std::string(text_.substr(p, i - p)), i, false};
            }
            if (byte == '\n') {
                return {std::string(text_.substr(p, i - p)), i, true};
            }
            if (byte == '\r') {
                // An LF that comes before the next separator still ends the
                // row with the CR kept in the field (CR LF files); otherwise
                // the CR is a line end of its own.
                const std::size_t stop = nextSeparatorOrLineFeed(i + 1);
                // With "a\r\nb" the field is "a\r"; with "a\rb,c" the comma comes first, so the CR
                // ends the row after "a". If LF is itself a separator, the CR also stands alone.
                if (stop < n && text_[stop] == '\n' && !isSeparator('\n')) {
                    return {std::string(text_.substr(p, stop - p)), stop, true};
                }
                return {std::string(text_.substr(p, i - p)), i, true};
            }
        }
        return {std::string(text_.substr(p)), n, true};
    }

    Field readQuoted(std::size_t q) {
        const std::size_t n = text_.size();
        Field field;
        std::size_t i = q;
        while (true) {
            const std::size_t quote = text_.find('"', i);
            if (quote == kNotFound) {
                field.bytes.append(text_.substr(i));
                field.end = n;
                field.endsRow = false;
                return field;
            }
            field.bytes.append(text_.substr(i, quote - i));
            if (quote + 1 < n && text_[quote + 1] == '"') {
                // A doubled quote stands for one literal quote, so "a""b" yields a"b and the
                // search goes on behind the pair.
                field.bytes.push_back('"');
                i = quote + 2;
                continue;
            }
            i = quote;
            break;
        }
        const std::size_t k = i + 1;
        // Testing k + 1 first also keeps the reads of text_[k] and text_[k + 1] below inside the
        // text.
        if (k + 1 >= n || text_[k] == '\n') {
            // An LF ends the row; so does the end of the text, and a single
            // byte left after the quote belongs to no field.
            field.end = k;
            field.endsRow = true;
        } else if (text_[k] == '\r' && text_[k + 1] == '\n') {
            // Ending on the LF makes the caller resume behind both bytes; unlike in a plain field,
            // the CR is not kept.
            field.end = k + 1;
            field.endsRow = true;
        } else {
            std::size_t s = k;
            while (s < n && !isSeparator(text_[s])) {
                ++s;
            }
            // Bytes between the closing quote and the next separator join the field: "a"xy,b gives
            // axy. When the separator follows directly, nothing is added.
            field.bytes.append(text_.substr(k, s - k));
            field.end = s;
            // Bytes running to the end of the text close the last row, as a
            // plain last field without a line end does.
            field.endsRow = s == n;
        }
        return field;
    }

    // First index at or after `from` holding a separator or an LF; the length
    // when none. Remembered, so that a run of lone CRs does not rescan the
    // same stretch once per field.
    std::size_t nextSeparatorOrLineFeed(std::size_t from) {
        // No separator or LF lies between cachedFrom_ and cachedStop_, so each start in that range
        // has the same answer. In "a\rb\rc,d" the search from 2 stops at 5, and the one from 4
        // reuses it.
        if (cachedFrom_ != kNotFound && from >= cachedFrom_ && from <= cachedStop_) {
            return cachedStop_;
        }
        std::size_t i = from;
        while (i < text_.size() && !isSeparator(text_[i]) && text_[i] != '\n') {
            ++i;
        }
        cachedFrom_ = from;
        cachedStop_ = i;
        return i;
    }

    std::string_view text_;
    std::array<bool, 256> isSeparator_{};
    std::size_t cachedFrom_ = kNotFound;
    std::size_t cachedStop_ = 0;
};

// Lookups return references, so a missing cell needs an empty string that outlives the call.
const std::string& emptyText() {
    static const std::string empty;
    return empty;
}

}  // namespace

CSVReader::CSVReader() : separators_(kDefaultSeparators) {}

void CSVReader::setFileSep(const std::string& separators) {
    // Each character separates on its own: ";," splits at either one. Call this before openFile,
    // because a table already loaded is not parsed again.
    separators_ = separators.empty() ? std::string(kDefaultSeparators) : separators;
}

bool CSVReader::openFile(const std::string& path) {
    // Asking again for the loaded path keeps the table without touching the file, so later changes
    // on disk are not picked up.
    if (!path.empty() && path == fileName_) {
        return true;
    }
    fileName_ = path;
    auto* files = engine::FileUtils::getInstance();
    const std::string fullPath = path.empty() ? std::string() : files->fullPathForFilename(path);
    std::vector<unsigned char> bytes;
    if (!fullPath.empty()) {
        bytes = files->getDataFromFile(fullPath);
    }
    // Cleared before the check, so a failed open leaves an empty table instead of the previous
    // file's rows.
    table_.clear();
    if (bytes.empty()) {
        // Not loaded: the next call with this path tries again.
        fileName_.clear();
        return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    table_ = parseText(text, separators_);
    return true;
}

const std::string& CSVReader::getData(unsigned row, unsigned col) const {
    // Rows may differ in length, so the column is checked against its own row.
    if (row >= table_.size() || col >= table_[row].size()) {
        return emptyText();
    }
    return table_[row][col];
}

// Returns the first row whose cell equals the value exactly, counting from 0 with any header row
// included. Missing cells compare as empty text, so searching for "" also matches a row that is
// too short. In CR LF files an unquoted last cell still carries its CR.
int CSVReader::getRowsByColsAndValue(int col, const std::string& value) const {
    for (std::size_t row = 0; row < table_.size(); ++row) {
        const std::string& cell =
            col < 0 ? emptyText() : getData(static_cast<unsigned>(row), static_cast<unsigned>(col));
        if (cell == value) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

CSVReader::Table CSVReader::parseText(std::string_view text, std::string_view separators) {
    Table table;
    if (text.empty()) {
        return table;
    }
    FieldReader reader(text, separators.empty() ? kDefaultSeparators : separators);
    Row row;
    std::size_t p = 0;
    while (true) {
        Field field = reader.read(p);
        row.push_back(std::move(field.bytes));
        if (field.endsRow) {
            table.push_back(std::move(row));
            // The moved-from row is replaced so that the next one surely starts empty.
            row = Row();
        }
        if (field.end >= text.size()) {
            break;
        }
        // Since end is below the length, p is at most the length, which the reader accepts as an
        // empty last field: "a," gives "a" and "", while "a\n" gives a second row holding one
        // empty field.
        p = field.end + 1;
    }
    return table;
}

void CSVReader::StringSplit(const std::string& text, std::vector<std::string>& pieces,
                            char delimiter) const {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t stop = text.find(delimiter, start);
        const std::size_t end = stop == std::string::npos ? text.size() : stop;
        // Empty pieces are skipped: "a,,b" split at the comma adds just "a" and "b".
        if (end > start) {
            pieces.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
}

// Appends the fields without clearing the vector. Row ends are ignored, so "a,b\nc" with a comma
// separator adds a, b and c as one flat list.
void CSVReader::split(std::vector<std::string>& fields, const std::string& text) const {
    if (text.empty()) {
        return;
    }
    FieldReader reader(text, separators_);
    std::size_t p = 0;
    while (true) {
        Field field = reader.read(p);
        fields.push_back(std::move(field.bytes));
        if (field.end >= text.size()) {
            break;
        }
        p = field.end + 1;
    }
}

// Cuts text into records by counting separators, so a line feed inside a later column does not
// split a record. The first line sets the field count. With commas, "a,b\nc\nd,e" has two fields
// per record and gives "a,b\nc" and "d,e".
void CSVReader::StringSplit(const std::string& text, std::vector<std::string>& lines) const {
    if (text.empty()) {
        return;
    }
    const FieldReader bytes(text, separators_);

    // Fields on the first line: pieces up to and including the first one
    // that holds a line feed.
    std::size_t fieldsPerLine = 1;
    for (const char c : text) {
        if (bytes.isSeparator(c)) {
            ++fieldsPerLine;
        } else if (c == '\n') {
            break;
        }
    }

    std::size_t lineStart = 0;
    std::size_t separatorsInLine = 0;
    std::size_t lastLineFeed = std::string::npos;
    std::size_t separatorsSinceLineFeed = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (bytes.isSeparator(c)) {
            ++separatorsInLine;
            ++separatorsSinceLineFeed;
            // Reaching the full field count means this separator already belongs to the next
            // record, so the cut goes at the latest line feed. That line feed must not lie before
            // lineStart, or the length subtraction would wrap around.
            if (separatorsInLine >= fieldsPerLine && lastLineFeed != std::string::npos &&
                lastLineFeed >= lineStart) {
                lines.push_back(text.substr(lineStart, lastLineFeed - lineStart));
                lineStart = lastLineFeed + 1;
                // Separators seen since the cut, including the current one, count towards the new
                // record.
                separatorsInLine = separatorsSinceLineFeed;
            }
        } else if (c == '\n') {
            lastLineFeed = i;
            separatorsSinceLineFeed = 0;
        }
    }
    // The remainder has no later separator to trigger a cut, so it is added whole, with any final
    // line feed.
    lines.push_back(text.substr(lineStart));
}
