// The reader against a plain reading of the field rules, on every short text
// over the bytes that matter.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "text/csv_reader.h"
#include "text/support/csv_reference.h"

namespace {

using csv_reference::referenceFields;
using csv_reference::referenceRows;

// Every text of up to `maxLength` bytes over `alphabet`, in turn.
template <typename Visit>
void everyText(std::string_view alphabet, std::size_t maxLength, Visit visit) {
    // The digits index into the alphabet and count like an odometer whose first digit turns
    // fastest. Over "ab" the order is "", "a", "b", "aa", "ba", "ab", "bb".
    std::string text;
    std::vector<std::size_t> digits;
    while (digits.size() <= maxLength) {
        text.clear();
        for (const std::size_t d : digits) {
            text.push_back(alphabet[d]);
        }
        visit(text);
        std::size_t i = 0;
        // A digit that reaches the alphabet's size goes back to 0 and carries into the next one.
        while (i < digits.size() && ++digits[i] == alphabet.size()) {
            digits[i++] = 0;
        }
        // The carry ran off the end, so this length is done; all digits are 0 and one more starts
        // the next length. The empty text passes here at once.
        if (i == digits.size()) {
            digits.push_back(0);
        }
    }
}

TEST(CsvReference, EveryShortTextParsesAsTheRulesRead) {
    for (const std::string separators : {",", ";,"}) {
        CSVReader reader;
        reader.setFileSep(separators);
        int mismatches = 0;
        // Six bytes at lengths 0 to 6 make 55987 texts for each separator set.
        everyText("a,;\"\r\n", 6, [&](const std::string& text) {
            // Limits the output when a rule breaks widely; one text can add two failures, so a set
            // may report six.
            if (mismatches >= 5) {
                return;
            }
            const CSVReader::Table expected = referenceRows(text, separators);
            if (CSVReader::parseText(text, separators) != expected) {
                ++mismatches;
                ADD_FAILURE() << "rows of " << ::testing::PrintToString(text) << " with "
                              << separators;
            }
            std::vector<std::string> fields;
            reader.split(fields, text);
            if (fields != referenceFields(text, separators)) {
                ++mismatches;
                ADD_FAILURE() << "fields of " << ::testing::PrintToString(text) << " with "
                              << separators;
            }
        });
    }
}

}  // namespace
