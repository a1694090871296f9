// Animal lists at a region's scale: the import of a 100 000-line list file
// (parse, check and one store transaction), one lookup per live tag, the
// list's memory against the file's size, a check of 100 000 reads against
// 100 000 animals, and the spreadsheet export of 100 000 rows beside the CSV
// export of the same rows.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/local_time.h"
#include "pages/lists/animal_lists.h"
#include "pages/lists/list_check.h"
#include "pages/lists/list_columns.h"
#include "pages/lists/list_import.h"
#include "pages/log/session_sheets.h"
#include "pages/memory/csv_export.h"
#include "pages/memory/xlsx_export.h"

namespace {

// Builds a list text and tag reads from one number formula, so that a known half of the reads is
// in the list, then times the list and export code on them. listFile writes the numbers as text
// and readOf packs them into tag bytes; reads repeats listFile's formula, so the two must change
// together. Inputs are prepared before a timing loop starts, and sizes are reported as counters
// after it ends. The benchmarks share no data with one another, so they can be run singly or in
// any order.
constexpr std::size_t kAnimals = 100000;

// Row i gets the number 100000 + 7i, zero-padded to 12 digits: row 2 reads "982
// 000000100014;10002;Cow 2;North". The step of 7 keeps the numbers distinct and leaves gaps
// between them.
std::string listFile(std::size_t lines) {
    std::string text = "EID;Visual ID;Name;Group\n";
    char line[128];
    for (std::size_t i = 0; i < lines; ++i) {
        std::snprintf(line, sizeof line, "982 %012zu;%zu;Cow %zu;North\n", 100000 + i * 7,
                      10000 + i, i);
        text += line;
    }
    return text;
}

// Packs the last 12 decimal digits two to a byte, filling from the end: 100014 becomes 00 00 00 10
// 00 14 in hex. Higher digits would be dropped. The date, time and place are the same for every
// read.
TagData readOf(std::uint64_t national) {
    TagData tag;
    tag.tagType = 1;
    tag.numberLength = 6;
    for (int i = 5; i >= 0; --i) {
        const auto low = static_cast<unsigned>(national % 10);
        national /= 10;
        // The tens digit goes into the high half of the byte, so the units digit has to be taken
        // off first.
        const auto high = static_cast<unsigned>(national % 10);
        national /= 10;
        tag.number[i] = static_cast<unsigned char>(high << 4 | low);
    }
    tag.year = 24;
    tag.month = 5;
    tag.day = 17;
    tag.hour = 9;
    tag.temperatureUnit = 0;
    tag.temperature = 38.5F;
    tag.longitude = 8.5;
    tag.latitude = 47.25;
    return tag;
}

// Reads of the list's animals (every second one) and of strangers.
std::vector<TagData> reads(std::size_t count) {
    std::vector<TagData> tags;
    tags.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Read 2 gets 100014, the number of row 2. Odd reads start at 900000001, far above the
        // list's highest number, 799993, so they can't match by chance.
        tags.push_back(readOf(i % 2 == 0 ? 100000 + i * 7 : 900000000 + i));
    }
    return tags;
}

std::string scratchDir() {
    // mkdtemp replaces the X's in place, so this string must be writable and afterwards holds the
    // directory's real name.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vantrel-lists-XXXXXX").string();
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string("/tmp");
}

void BM_ImportList(benchmark::State& state) {
    const std::string file = listFile(static_cast<std::size_t>(state.range(0)));
    const std::string dir = scratchDir();
    // One store serves the whole run: iterations after the first import the same text under the
    // same name into a store that has already taken it.
    AnimalLists lists(dir + "/settings.db");
    for (auto _ : state) {
        const auto report = lists.importBytes(file, "Region");
        if (!report.ok()) {
            state.SkipWithError("import failed");
            break;
        }
    }
    state.counters["file_MB"] = static_cast<double>(file.size()) / 1e6;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ImportList)->Arg(kAnimals)->Unit(benchmark::kMillisecond);

void BM_LookupPerLiveTag(benchmark::State& state) {
    const auto parsed = list_import::parse(listFile(kAnimals), "Region");
    const std::vector<TagData> tags = reads(4096);
    std::size_t i = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        // The mask wraps the index, so read 4096 is read 0 again. It works only because 4096 is a
        // power of two, and must change with the count passed to reads.
        const auto key = tag_key::fromTag(tags[i++ & 4095]);
        // A tag that yields no key counts as not found, without a search.
        const AnimalList::Animal* animal = key ? parsed.list.find(*key) : nullptr;
        found += animal != nullptr ? 1 : 0;
        benchmark::DoNotOptimize(animal);
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_LookupPerLiveTag)->Unit(benchmark::kNanosecond);

void BM_ListMemory(benchmark::State& state) {
    const std::string file = listFile(kAnimals);
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Parsing happens inside the loop, so the time shown is that of building and freeing the
        // list; the counters use the last iteration's size.
        const auto parsed = list_import::parse(file, "Region");
        bytes = parsed.list.memoryBytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["file_bytes"] = static_cast<double>(file.size());
    state.counters["list_bytes"] = static_cast<double>(bytes);
    state.counters["ratio"] = static_cast<double>(bytes) / static_cast<double>(file.size());
}
BENCHMARK(BM_ListMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_CheckReadsAgainstList(benchmark::State& state) {
    const auto parsed = list_import::parse(listFile(kAnimals), "Region");
    const std::vector<TagData> tags = reads(kAnimals);
    // Noon on the day that readOf gives the reads, three hours after them.
    const engine::LocalTime today{2024, 5, 17, 12, 0, 0};
    for (auto _ : state) {
        const auto result = list_check::check(parsed.list, tags, list_check::Range::All, today);
        benchmark::DoNotOptimize(result.seen);
    }
}
BENCHMARK(BM_CheckReadsAgainstList)->Unit(benchmark::kMillisecond);

void BM_ExportXlsx(benchmark::State& state) {
    const std::vector<TagData> tags = reads(kAnimals);
    const std::string dir = scratchDir();
    // Every iteration writes to this same path, so the size reported is that of one workbook, not
    // a sum.
    const std::string path = dir + "/log.xlsx";
    for (auto _ : state) {
        if (!xlsx_export::writeTags(path, tags)) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ExportXlsx)->Unit(benchmark::kMillisecond);

// The log's workbook: every read, then a sheet per session (four sessions
// splitting the reads), and the list's columns for each read it names.
void BM_ExportLogWorkbook(benchmark::State& state) {
    const std::vector<TagData> tags = reads(kAnimals);
    const std::string dir = scratchDir();
    const std::string path = dir + "/log.xlsx";
    AnimalLists lists(dir + "/lists.db");
    if (!lists.importBytes(listFile(kAnimals), "Region").ok()) {
        state.SkipWithError("import failed");
        return;
    }
    // The reads are all at 09:00: four sessions, the first holding them.
    const std::int64_t day = std::int64_t{8903} * 86400;
    std::vector<LogSession> sessions;
    for (std::uint32_t i = 0; i < 4; ++i) {
        // The windows are two hours long and follow one another: 08:00 to 10:00, 10:00 to 12:00,
        // and so on to 16:00. Reads at 09:00 fall in the first, leaving the other three without
        // any.
        sessions.push_back({i + 1, "Session " + std::to_string(i + 1),
                            day + 8 * 3600 + std::int64_t{i} * 7200,
                            day + 10 * 3600 + std::int64_t{i} * 7200});
    }
    for (auto _ : state) {
        // Sorting the reads into sheets and preparing the list's columns are both inside the loop,
        // so their cost counts along with the writing.
        const SessionSheets book(tags, sessions, "All reads");
        if (!xlsx_export::writeWorkbook(path, book.sheets(), list_columns::of(lists))) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ExportLogWorkbook)->Unit(benchmark::kMillisecond);

// Only the building of the text in memory is timed, with no file written, whereas the workbook
// benchmarks include their file output.
void BM_ExportCsvSameRows(benchmark::State& state) {
    const std::vector<TagData> tags = reads(kAnimals);
    std::size_t size = 0;
    for (auto _ : state) {
        // The text the CSV export writes in one piece.
        const std::string text = csv_export::memoryText(tags);
        size = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["file_MB"] = static_cast<double>(size) / 1e6;
}
BENCHMARK(BM_ExportCsvSameRows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
