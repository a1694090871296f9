/*
 * Splits CSV text into fields and rows, one read per field. Reference::read chooses the quoted or
 * the plain rule from the first character and returns the bytes, the index where the field stopped
 * and whether the row stops there too. referenceRows and referenceFields drive it in the same way:
 * they go on at that index plus one and finish once it reaches the text's length. The first groups
 * the fields into rows, the second lists them flat.
 */
#pragma once

// A second, deliberately plain reading of the CSV field rules (index
// arithmetic straight from the rules, no shortcuts), to check the reader
// against: by the tests on every short text, by the fuzz target on any.
#include <string>
#include <string_view>
#include <vector>

#include "text/csv_reader.h"

namespace csv_reference {

inline constexpr std::size_t kNone = std::string_view::npos;

struct RefField {
    std::string bytes;
    std::size_t end;
    bool endsRow;
};

class Reference {
  public:
    Reference(std::string_view text, std::string_view separators)
        : text_(text), separators_(separators) {}

    RefField read(std::size_t p) const {
        if (p < text_.size() && text_[p] == '"') {
            return quoted(p + 1);
        }
        return plain(p);
    }

  private:
    // "Not found" ranks above every real index.
    static bool before(std::size_t a, std::size_t b) { return a != kNone && (b == kNone || a < b); }
    // Equality counts: if a line break character is itself among the separators, both searches hit
    // the same index and it is taken as a separator.
    static bool notAfter(std::size_t a, std::size_t b) { return b == kNone || a <= b; }

    RefField plain(std::size_t p) const {
        const std::size_t n = text_.size();
        const std::size_t s = text_.find_first_of(separators_, p);
        const std::size_t f = text_.find('\n', p);
        const std::size_t c = text_.find_first_of("\r\n", p);
        // The newline is tested before the CR, so a CR in front of it stays in the bytes: "a\r\nb"
        // gives "a\r" with end 2.
        if (before(f, s)) {
            return {std::string(text_.substr(p, f - p)), f, true};
        }
        if (notAfter(s, c)) {
            // A missing separator gets this far only when no line break follows either, so the
            // field takes the rest of the text.
            if (s != kNone) {
                return {std::string(text_.substr(p, s - p)), s, false};
            }
            return {std::string(text_.substr(p)), n, true};
        }
        // A lone CR before the next separator: the row ends there.
        return {std::string(text_.substr(p, c - p)), c, true};
    }

    RefField quoted(std::size_t q) const {
        const std::size_t n = text_.size();
        std::string bytes;
        std::size_t i = q;
        while (true) {
            if (i >= n) {
                // An unclosed quote takes the rest of the text without ending the row.
                // referenceRows then returns without that row, while referenceFields keeps the
                // field.
                return {bytes, n, false};
            }
            if (text_[i] == '"') {
                if (i + 1 < n && text_[i + 1] == '"') {
                    bytes.push_back('"');
                    i += 2;
                    continue;
                }
                break;
            }
            bytes.push_back(text_[i]);
            ++i;
        }
        const std::size_t k = i + 1;
        if (k < n && text_[k] == '\n') {
            return {bytes, k, true};
        }
        if (k + 1 < n && text_[k] == '\r' && text_[k + 1] == '\n') {
            // The end is the LF, not the CR, so the pair counts as one row end and the next read
            // starts after both.
            return {bytes, k + 1, true};
        }
        if (k == n || k + 1 == n) {
            return {bytes, k, true};
        }
        std::size_t s = text_.find_first_of(separators_, k);
        if (s == kNone) {
            s = n;
        }
        if (s == k) {
            return {bytes, k, false};
        }
        // Bytes after the closing quote join the field up to the next separator, newlines
        // included: "a"b,c gives ab with end 4.
        bytes.append(text_.substr(k, s - k));
        // Bytes running to the end of the text close the last row.
        return {bytes, s, s == n};
    }

    // Both members are views, so the text and the separators must outlive the Reference.
    std::string_view text_;
    std::string_view separators_;
};

inline CSVReader::Table referenceRows(std::string_view text, std::string_view separators) {
    CSVReader::Table table;
    // Without this exit, reading at index 0 would produce one row holding one empty field.
    if (text.empty()) {
        return table;
    }
    const Reference reference(text, separators);
    CSVReader::Row row;
    std::size_t p = 0;
    while (true) {
        RefField field = reference.read(p);
        row.push_back(field.bytes);
        if (field.endsRow) {
            table.push_back(row);
            row.clear();
        }
        // A separator as the last character still opens a field: in "a," the first field ends at
        // 1, which is below 2, so the read at 2 adds an empty one.
        if (field.end >= text.size()) {
            return table;
        }
        p = field.end + 1;
    }
}

inline std::vector<std::string> referenceFields(std::string_view text,
                                                std::string_view separators) {
    std::vector<std::string> fields;
    if (text.empty()) {
        return fields;
    }
    const Reference reference(text, separators);
    std::size_t p = 0;
    while (true) {
        RefField field = reference.read(p);
        fields.push_back(field.bytes);
        if (field.end >= text.size()) {
            return fields;
        }
        p = field.end + 1;
    }
}

}  // namespace csv_reference
