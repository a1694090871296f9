/*
 * Turns the bytes of a delimited text file into an animal list keyed by tag number. The text is
 * brought to UTF-8, split into records, and its header and tag column are worked out from the
 * contents; then the rows are added one by one, and those that can't be used are noted with their
 * line and reason. Cells are views rather than copies, so the input bytes, the converted text and
 * the unquoted strings must all outlive the loop that adds the rows.
 */
#include "pages/lists/list_import.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <deque>
#include <optional>

namespace list_import {

namespace {

// Bounds the work of choosing the tag column; rows past the sample are still imported.
constexpr std::size_t kColumnSampleLines = 200;
// In bytes, not characters, and without the ellipsis that follows a cut.
constexpr std::size_t kDetailLength = 24;

// Strict check that decides between UTF-8 and Latin-1: one malformed sequence makes the whole text
// count as Latin-1.
bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        unsigned minimum = 0;
        unsigned value = 0;
        if (byte < 0x80) {
            ++i;
            continue;
        }
        if ((byte & 0xE0) == 0xC0) {
            extra = 1;
            minimum = 0x80;
            value = byte & 0x1F;
        } else if ((byte & 0xF0) == 0xE0) {
            extra = 2;
            minimum = 0x800;
            value = byte & 0x0F;
        } else if ((byte & 0xF8) == 0xF0) {
            extra = 3;
            minimum = 0x10000;
            value = byte & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra and must lie inside the text. A two-byte
        // lead at index 4 of 5 bytes gives 5 >= 5 and is refused before the loop below could read
        // past the end.
        if (i + extra >= text.size()) {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            value = (value << 6) | (next & 0x3F);
        }
        // Refuses values written with more bytes than they need, surrogates and values beyond
        // Unicode. C1 81, for example, decodes to 0x41, which is below the two-byte minimum of
        // 0x80.
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

// Latin-1 bytes equal their code points, so two output bytes are enough for the upper half: E9
// becomes C3 (C0 | 3) and A9 (80 | 29). This can't fail, whatever the input.
std::string latin1ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

// One record of the file with the line it starts on.
struct Record {
    std::size_t line = 0;
    std::vector<std::string_view> cells;
};

// Counts the candidates in the first line alone, outside quotes. A line with none of them gives a
// comma.
char detectSeparator(std::string_view text) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::array<std::size_t, 3> counts{};
    constexpr std::array<char, 3> kSeparators = {'\t', ';', ','};
    bool quoted = false;
    for (std::size_t i = 0; i < end; ++i) {
        // A doubled quote flips the flag twice and so leaves it as it was.
        if (text[i] == '"') {
            quoted = !quoted;
        }
        for (std::size_t s = 0; s < kSeparators.size() && !quoted; ++s) {
            counts[s] += text[i] == kSeparators[s] ? 1 : 0;
        }
    }
    // Ties go to the rarer character in free text: tab, then semicolon.
    std::size_t best = 2;
    for (std::size_t s = 0; s < kSeparators.size(); ++s) {
        if (counts[s] > counts[best]) {
            best = s;
        }
    }
    return kSeparators[best];
}

// Splits the text into records; quoted cells may hold separators, quotes
// (doubled) and line breaks. Cells point into `text`, or into `unquoted`
// (whose strings never move) for the cells that needed their quotes removed.
std::vector<Record> splitRecords(std::string_view text, char separator,
                                 std::deque<std::string>& unquoted) {
    std::vector<Record> records;
    std::size_t line = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        Record record;
        record.line = line;
        bool endOfRecord = false;
        // Each pass reads one cell. The line number is counted apart from the records, because a
        // quoted line break advances it without ending the record.
        while (!endOfRecord) {
            if (i < text.size() && text[i] == '"') {
                std::string cell;
                ++i;
                // Reads up to the closing quote, turning "" into one quote; a cell whose quote is
                // never closed runs to the end of the text.
                while (i < text.size()) {
                    if (text[i] == '"') {
                        if (i + 1 < text.size() && text[i + 1] == '"') {
                            cell += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (text[i] == '\n') {
                        ++line;
                    }
                    cell += text[i++];
                }
                // Bytes after the closing quote belong to the same cell.
                while (i < text.size() && text[i] != separator && text[i] != '\n' &&
                       text[i] != '\r') {
                    cell += text[i++];
                }
                unquoted.push_back(std::move(cell));
                // The view must refer to the string in the deque, not to the local one. A deque
                // leaves its elements in place as it grows, whereas a vector would move short
                // strings and leave the views dangling.
                record.cells.emplace_back(unquoted.back());
            } else {
                const std::size_t start = i;
                while (i < text.size() && text[i] != separator && text[i] != '\n' &&
                       text[i] != '\r') {
                    ++i;
                }
                record.cells.push_back(text.substr(start, i - start));
            }
            // After a separator another cell follows, even at the end of the text, so "a," gives
            // two cells, the second empty.
            if (i < text.size() && text[i] == separator) {
                ++i;
                continue;
            }
            endOfRecord = true;
            // CR LF, a lone LF and a lone CR each end one record; taking CR and LF together keeps
            // the line count right.
            if (i < text.size() && text[i] == '\r') {
                ++i;
            }
            if (i < text.size() && text[i] == '\n') {
                ++i;
            }
            ++line;
        }
        records.push_back(std::move(record));
    }
    return records;
}

// Strips spaces and tabs only, and returns a view into the same text.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// A row of bare separators counts as blank too.
bool isBlank(const Record& record) {
    return std::all_of(record.cells.begin(), record.cells.end(),
                       [](std::string_view cell) { return trimmed(cell).empty(); });
}

// Works byte by byte; the unsigned char parameter matters, as tolower is undefined for the
// negative values that UTF-8 bytes can have as plain char.
std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Finds the words anywhere in the header, so "Chip No." matches "chip". The words must be given in
// lower case, since only the header is lowered.
bool namesOneOf(std::string_view header, std::initializer_list<const char*> words) {
    const std::string name = lowered(trimmed(header));
    return std::any_of(words.begin(), words.end(),
                       [&](const char* word) { return name.find(word) != std::string::npos; });
}

// Header words, in the languages of the app and of tag makers' files.
bool namesTagColumn(std::string_view header) {
    return namesOneOf(header, {"eid", "electronic", "rfid", "transponder", "chip", "iso",
                               "elektron", "électron", "electrón", "puce", "电子"});
}

bool namesVisualColumn(std::string_view header) {
    return namesOneOf(header, {"visual", "vid", "ear tag", "eartag", "management", "ohrmarke",
                               "visuel", "boucle", "crotal", "visible", "耳标", "可视"});
}

// Compares the whole header, unlike the other tests, so that "Breed name" is not taken for the
// animal's name.
bool namesNameColumn(std::string_view header) {
    const std::string name = lowered(trimmed(header));
    return name == "name" || name == "animal name" || name == "tiername" || name == "nom" ||
           name == "nombre" || name == "名称" || name == "名字" || name == "名";
}

// Wider than the three tests it builds on: words such as "id" or "breed" help to recognise a
// header row but don't assign a role to a column.
bool namesAnyColumn(std::string_view header) {
    return namesTagColumn(header) || namesVisualColumn(header) || namesNameColumn(header) ||
           namesOneOf(header, {"number", "nummer", "numéro", "número", "id", "tag", "group", "note",
                               "sex", "breed", "birth", "号"});
}

bool hasDigit(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A tag number in any cell means data, whatever the other cells say. Otherwise a known word or the
// lack of digits makes it a header: "Colour;Weight" is one, "Cow 12;Pen 3" is not.
bool looksLikeHeader(const Record& record) {
    for (std::string_view cell : record.cells) {
        if (tag_key::fromText(trimmed(cell))) {
            return false;
        }
    }
    const bool named = std::any_of(record.cells.begin(), record.cells.end(), namesAnyColumn);
    const bool digits = std::any_of(record.cells.begin(), record.cells.end(), hasDigit);
    return named || !digits;
}

// A cell as the list keeps it: trimmed, control characters as spaces (the
// list uses one of them to separate cells).
std::string_view keptCell(std::string_view cell, std::vector<std::string>& cleaned) {
    cell = trimmed(cell);
    const bool clean = std::none_of(cell.begin(), cell.end(),
                                    [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (clean) {
        return cell;
    }
    std::string copy(cell);
    std::replace_if(
        copy.begin(), copy.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, ' ');
    // The returned view points into this vector, so callers must reserve room beforehand if they
    // keep views from several calls; growth would move the strings.
    cleaned.push_back(std::move(copy));
    return cleaned.back();
}

std::string shortDetail(std::string_view text) {
    if (text.size() <= kDetailLength) {
        return std::string(text);
    }
    std::size_t cut = kDetailLength;
    // Never in the middle of a UTF-8 character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return std::string(text.substr(0, cut)) + "…";
}

}  // namespace

Result parse(std::string_view bytes, const std::string& name) {
    Result result;
    // Text in UTF-8 or Latin-1 has no NUL bytes, while UTF-16 text and most binary files do.
    if (bytes.find('\0') != std::string_view::npos) {
        result.failure = Failure::NotText;
        return result;
    }
    // Left in place, the byte order mark would stick to the first cell and spoil its header word,
    // tag number or opening quote.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    }
    std::string converted;
    if (!isValidUtf8(bytes)) {
        converted = latin1ToUtf8(bytes);
        // From here on the views point into converted, which is why it is declared outside this
        // block.
        bytes = converted;
        result.readAsLatin1 = true;
    }

    const char separator = detectSeparator(bytes);
    std::deque<std::string> unquoted;
    std::vector<Record> records = splitRecords(bytes, separator, unquoted);
    // Done before the header check, so blank lines may come before the header. Records carry their
    // own line numbers, so the reported lines still match the file.
    records.erase(std::remove_if(records.begin(), records.end(), isBlank), records.end());
    if (records.empty()) {
        result.failure = Failure::NoTagColumn;
        return result;
    }

    const bool header = looksLikeHeader(records.front());
    const std::size_t firstData = header ? 1 : 0;
    std::size_t columns = 0;
    // Rows may differ in length; the widest sets the column count, and shorter ones are checked
    // wherever a cell is read.
    for (const Record& record : records) {
        columns = std::max(columns, record.cells.size());
    }

    // The ID column: the one most sample lines hold a tag number in; a
    // header that names it settles a tie.
    std::vector<std::size_t> hits(columns, 0);
    for (std::size_t r = firstData; r < records.size() && r < firstData + kColumnSampleLines; ++r) {
        for (std::size_t c = 0; c < records[r].cells.size(); ++c) {
            hits[c] += tag_key::fromText(trimmed(records[r].cells[c])) ? 1 : 0;
        }
    }
    std::optional<std::size_t> tagColumn;
    for (std::size_t c = 0; c < columns; ++c) {
        if (hits[c] == 0) {
            continue;
        }
        const bool named =
            header && c < records.front().cells.size() && namesTagColumn(records.front().cells[c]);
        // With 180, 200 and 200 hits, column 1 replaces column 0, and column 2 replaces column 1
        // only if its header names a tag column.
        if (!tagColumn || hits[c] > hits[*tagColumn] || (hits[c] == hits[*tagColumn] && named)) {
            tagColumn = c;
        }
    }
    // Also reached by a file that has a header and no data.
    if (!tagColumn) {
        result.failure = Failure::NoTagColumn;
        return result;
    }

    // The other columns, in file order, with their header names.
    std::vector<std::size_t> kept;
    std::vector<std::string> headers;
    for (std::size_t c = 0; c < columns; ++c) {
        if (c == *tagColumn) {
            continue;
        }
        // kept and headers grow together: entry k of both describes the same column. The visual
        // and name indexes count in this order, without the tag column, so with the tag in file
        // column 0, file column 1 has index 0.
        kept.push_back(c);
        std::string title;
        if (header && c < records.front().cells.size()) {
            std::vector<std::string> cleaned;
            title = std::string(keptCell(records.front().cells[c], cleaned));
        }
        headers.push_back(title);
    }
    int visual = -1;
    int animalName = -1;
    // The first matching header wins for each role.
    for (std::size_t k = 0; k < headers.size(); ++k) {
        if (visual < 0 && header && namesVisualColumn(headers[k])) {
            visual = static_cast<int>(k);
        }
        if (animalName < 0 && header && namesNameColumn(headers[k])) {
            animalName = static_cast<int>(k);
        }
    }
    // Without a header that names it, the visual ID is the first column that isn't the name:
    // "EID;Name;Pen" gives Pen, index 1. It stays -1 if no such column exists.
    if (visual < 0) {
        for (std::size_t k = 0; k < headers.size(); ++k) {
            if (static_cast<int>(k) != animalName) {
                visual = static_cast<int>(k);
                break;
            }
        }
    }

    // headers is moved from here, so the loop below relies on kept for the columns.
    AnimalList list(name, std::move(headers), visual, animalName);
    list.reserve(records.size() - firstData, 0);
    std::vector<std::string_view> cells;
    std::vector<std::string> cleaned;
    for (std::size_t r = firstData; r < records.size(); ++r) {
        const Record& record = records[r];
        const std::string_view idText =
            *tagColumn < record.cells.size() ? trimmed(record.cells[*tagColumn]) : "";
        SkippedLine skipped;
        skipped.line = record.line;
        if (idText.empty()) {
            skipped.reason = SkipReason::NoTagNumber;
            result.skipped.push_back(std::move(skipped));
            continue;
        }
        const std::optional<tag_key::Key> key = tag_key::fromText(idText);
        if (!key) {
            skipped.reason = SkipReason::NotATagNumber;
            skipped.detail = shortDetail(idText);
            result.skipped.push_back(std::move(skipped));
            continue;
        }
        cells.clear();
        cleaned.clear();
        // At most one string is added per kept column, so with this room the vector doesn't grow
        // and the views already in cells stay valid for the row.
        cleaned.reserve(kept.size());
        for (const std::size_t c : kept) {
            // A row too short for this column gets an empty cell, which keeps the cells lined up
            // with the headers.
            cells.push_back(c < record.cells.size() ? keptCell(record.cells[c], cleaned) : "");
        }
        if (const AnimalList::Animal* earlier = list.find(*key)) {
            skipped.reason = SkipReason::SameTagAs;
            skipped.otherLine = earlier->line;
            result.skipped.push_back(std::move(skipped));
            continue;
        }
        list.add(*key, static_cast<std::uint32_t>(record.line), cells);
    }
    list.shrinkToFit();
    // Skipped rows don't make the import fail. The tag column had at least one hit, so at least
    // one row has been added by now.
    result.list = std::move(list);
    return result;
}

// Accepts both kinds of slash and removes the last extension only: "herd.v2.csv" gives "herd.v2".
// A leading dot is kept, so ".csv" stays as it is, and a path ending in a slash gives "List".
std::string nameForPath(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = file.find_last_of('.');
    if (dot != std::string::npos && dot > 0) {
        file.resize(dot);
    }
    return file.empty() ? "List" : file;
}

}  // namespace list_import
