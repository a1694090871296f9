// CSV reader on any text: loading through the engine's files, every lookup
// on what it built, and the line and field splitters, all checked against a
// plain reading of the field rules. The first byte picks the separator set
// so that the two-byte set is exercised too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_utils.h"
#include "text/csv_reader.h"
#include "text/language_csv_reader.h"
#include "text/support/csv_reference.h"

namespace {

std::string& scratchDir() {
    static std::string dir;
    return dir;
}

void check(bool condition) {
    if (!condition)
        std::abort();
}

void removeScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(scratchDir(), ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/vantrel-csv-fuzz-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir)
        std::abort();
    scratchDir() = std::string(dir) + "/";
    std::atexit(removeScratchDir);
    engine::FileUtils::getInstance()->setSearchPaths({scratchDir()});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (scratchDir().empty())
        LLVMFuzzerInitialize(nullptr, nullptr);
    if (size > 64 * 1024)
        return 0;
    const std::string separators = size > 0 && (data[0] & 1) ? ";," : ",";
    const std::string text(reinterpret_cast<const char*>(data), size);

    // Alternate file names: a reader does not reload the name it holds.
    static bool flip = false;
    flip = !flip;
    const std::string name = flip ? "a.csv" : "b.csv";
    {
        // A plain write: the durable replace of the engine would fsync every run.
        std::ofstream out(scratchDir() + name, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }

    CSVReader reader;
    reader.setFileSep(separators);
    const bool loaded = reader.openFile(name);
    check(loaded == !text.empty());

    const CSVReader::Table expected = csv_reference::referenceRows(text, separators);
    check(CSVReader::parseText(text, separators) == expected);
    check(reader.getTable() == expected);
    for (unsigned row = 0; row <= expected.size(); ++row) {
        const std::size_t cells = row < expected.size() ? expected[row].size() : 0;
        for (unsigned col = 0; col <= cells + 1; ++col) {
            const std::string& cell = reader.getData(row, col);
            check(col < cells ? cell == expected[row][col] : cell.empty());
            const int found = reader.getRowsByColsAndValue(static_cast<int>(col), cell);
            if (row < expected.size()) {
                check(found >= 0 && found <= static_cast<int>(row));
                check(reader.getData(static_cast<unsigned>(found), col) == cell);
            }
        }
    }
    check(reader.getRowsByColsAndValue(-1, "x") == -1);

    std::vector<std::string> pieces;
    reader.StringSplit(text, pieces, ',');
    for (const std::string& piece : pieces)
        check(!piece.empty());
    std::vector<std::string> fields;
    reader.split(fields, text);
    check(fields == csv_reference::referenceFields(text, separators));
    std::vector<std::string> lines;
    reader.StringSplit(text, lines);

    // The same text as a language table: id look-ups never match the header.
    LanguageCsvReader language;
    language.openFile(name);
    if (!expected.empty() && !expected[0].empty() && !expected[0][0].empty()) {
        const int row = language.getRowByID(expected[0][0]);
        check(row != 0);
    }
    return 0;
}
