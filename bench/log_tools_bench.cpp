// The tag log's field tools at scale:
//  - a new filter and a narrowing one (one more digit typed) over 1 000,
//    100 000 and 1 000 000 rows; the result is an index of the matches;
//  - the start-up pass over 100 000 stored tags, giving the list its rows,
//    with and without the repeat map built in the same pass;
//  - one live tag on the log page with repeats marked and with every read
//    shown.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "app/layout_root.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/ref.h"
#include "engine/settings_store.h"
#include "pages/log/log_field_tools.h"
#include "pages/log/log_filter.h"
#include "pages/log/log_layer.h"
#include "pages/log/log_tools_settings.h"
#include "pages/log/read_time.h"
#include "pages/log/repeat_reads.h"
#include "pages/log/stored_log.h"
#include "pages/memory/memory_scene.h"
#include "protocol/ble_receiver.h"
#include "views/log_item.h"
#include "views/my_scroll_view.h"

#ifndef VANTREL_RESOURCE_DIR
#error "VANTREL_RESOURCE_DIR must name the resources folder"
#endif

namespace {

// A herd of `animals`, read `count` times in a morning, some of them again;
// the kinds and days mixed as a season's log would have them.
std::vector<TagData> fieldLog(std::size_t count, std::uint32_t animals) {
    std::mt19937 random(20240517);
    std::vector<TagData> log;
    log.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t number = 900000000000ULL + random() % animals;
        TagData tag;
        tag.tagType = 1 + static_cast<int>(random() % 3);
        tag.year = 24;
        tag.month = 5;
        tag.day = 1 + static_cast<int>(i * 30 / count);
        tag.hour = 8 + static_cast<int>(i % 10);
        tag.minute = static_cast<int>(i % 60);
        tag.second = static_cast<int>(i * 7 % 60);
        for (int b = 0; b < 6; ++b) {
            tag.number[b] = static_cast<unsigned char>(number >> (8 * (5 - b)));
        }
        tag.numberLength = 6;
        tag.temperatureUnit = 0;
        tag.temperature = tag.tagType == 2 ? 38.5f : 999.0f;
        tag.recordNumber = static_cast<int>(i) + 1;
        tag.rowNumber = static_cast<int>(i) + 1;
        log.push_back(tag);
    }
    return log;
}

std::vector<TagItem> rowsOf(const std::vector<TagData>& tags) {
    std::vector<TagItem> rows;
    rows.reserve(tags.size());
    for (const TagData& tag : tags) {
        rows.push_back(TagItem{.tag = tag});
    }
    return rows;
}

const std::vector<TagItem>& rowsFor(std::size_t count) {
    static std::vector<std::vector<TagItem>> made(3);
    const std::size_t slot = count <= 1000 ? 0 : count <= 100000 ? 1 : 2;
    if (made[slot].size() != count) {
        made[slot] = rowsOf(fieldLog(count, static_cast<std::uint32_t>(count / 2 + 1)));
    }
    return made[slot];
}

LogFilter typed(const std::string& digits) {
    LogFilter filter;
    filter.digits = digits;
    filter.fdxB = true;
    return filter;
}

void BM_FilterNew(benchmark::State& state) {
    const std::vector<TagItem>& rows = rowsFor(static_cast<std::size_t>(state.range(0)));
    const FilterContext today{read_time::daysOf(2024, 5, 30)};
    std::size_t shown = 0;
    for (auto _ : state) {
        const std::vector<std::uint32_t> result = filterRows(rows, typed("12"), today);
        shown = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["rows"] = static_cast<double>(rows.size());
    state.counters["shown"] = static_cast<double>(shown);
    state.counters["index_bytes"] = static_cast<double>(shown * sizeof(std::uint32_t));
}

void BM_FilterNarrow(benchmark::State& state) {
    const std::vector<TagItem>& rows = rowsFor(static_cast<std::size_t>(state.range(0)));
    const FilterContext today{read_time::daysOf(2024, 5, 30)};
    const std::vector<std::uint32_t> wider = filterRows(rows, typed("12"), today);
    std::size_t shown = 0;
    for (auto _ : state) {
        const std::vector<std::uint32_t> result = narrowRows(rows, wider, typed("123"), today);
        shown = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["rows"] = static_cast<double>(rows.size());
    state.counters["from"] = static_cast<double>(wider.size());
    state.counters["shown"] = static_cast<double>(shown);
}

// The repeat marks alone over the start-up pass's batches (the store's
// pieces hold about 540 records), with their room taken from the record
// count first (first arg 1) or grown as animals come (0), over a herd of
// the second arg's animals, marks kept (third arg 1) or animals only (0).
void BM_RepeatMapPass(benchmark::State& state) {
    const std::vector<TagData> tags = fieldLog(100000, static_cast<std::uint32_t>(state.range(1)));
    // The rows the marks read back, as the list holds them.
    std::vector<TagItem> rows;
    for (const TagData& tag : tags) {
        rows.push_back(TagItem{.tag = tag});
    }
    constexpr std::size_t kBatch = 540;
    std::size_t bytes = 0;
    for (auto _ : state) {
        RepeatReads repeats;
        repeats.setRows([&rows] { return LogRows{rows, {}}; });
        repeats.setKeepsMarks(state.range(2) != 0);
        if (state.range(0) != 0) {
            repeats.reserve(tags.size());
        }
        for (std::size_t at = 0; at < tags.size(); at += kBatch) {
            repeats.addRows(std::span(tags).subspan(at, std::min(kBatch, tags.size() - at)));
        }
        repeats.done();
        bytes = repeats.bytesUsed();
        benchmark::DoNotOptimize(repeats.animals());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["ns_per_read"] = benchmark::Counter(
        static_cast<double>(tags.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The app's resources, a scratch store, a 720 x 1280 window.
class Environment {
  public:
    static Environment& get() {
        static Environment environment;
        return environment;
    }
    bool ok() const { return ok_; }
    ~Environment() {
        engine::SettingsStore::resetInstance();
        if (!dir_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir_, ignored);
        }
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

  private:
    Environment() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vantrel-bench-tools-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        dir_ = pattern + "/";
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setSearchPaths({VANTREL_RESOURCE_DIR});
        files->setWritablePath(dir_);
        engine::SettingsStore::resetInstance();
        engine::Director::getInstance()->setFrameSize(engine::Size{720, 1280});
        ok_ =
            engine::SettingsStore::getInstance()->isOpen() && MemoryScene::getInstance() != nullptr;
    }
    std::string dir_;
    bool ok_ = false;
};

// The start-up pass as the log page runs it: the stored log in batches
// straight into the list's rows, and (`withMap`) each batch into the
// repeat map too.
struct PassFigures {
    std::size_t animals = 0;
    std::size_t bytes = 0;
    std::size_t repeatRows = 0;
};

PassFigures startUpPass(bool withMap) {
    engine::RefPtr<MyScrollView> list(MyScrollView::create());
    list->setContentSize({720, 1018});
    // The page's own hooks, on a list without a page around it.
    LogFieldTools tools;
    tools.attach(nullptr, list.get());
    list->reserveTagItems(stored_log::storedCount());
    if (withMap) {
        tools.loadStarting(stored_log::storedCount());
    }
    stored_log::readInBatches(1, [&](const std::vector<TagData>& tags) {
        list->addItems(tags, LOGItem::getSize(), false, true);
        if (withMap) {
            tools.rowsLoaded(tags);
        }
    });
    if (withMap) {
        tools.loadFinished();
    }
    benchmark::DoNotOptimize(list.get());
    return {tools.repeats().animals(), tools.repeats().bytesUsed(), tools.repeats().repeatRows()};
}

bool storeFieldLog(benchmark::State& state) {
    if (!Environment::get().ok() ||
        !stored_log::replace(fieldLog(static_cast<std::size_t>(state.range(0)), 60000))) {
        state.SkipWithError("no environment");
        return false;
    }
    return true;
}

void runStartUpPass(benchmark::State& state, bool withMap) {
    if (!storeFieldLog(state)) {
        return;
    }
    PassFigures figures;
    for (auto _ : state) {
        figures = startUpPass(withMap);
    }
    state.counters["animals"] = static_cast<double>(figures.animals);
    state.counters["map_and_marks_bytes"] = static_cast<double>(figures.bytes);
    state.counters["repeat_rows"] = static_cast<double>(figures.repeatRows);
    state.counters["bytes_per_animal"] =
        figures.animals > 0
            ? static_cast<double>(figures.bytes) / static_cast<double>(figures.animals)
            : 0.0;
}

// Both passes one right after the other, in turns, so that a busy moment of
// the shared machine slows both of a pair: the ratio of each pair's CPU
// times, its median and spread.
void BM_StartUpPassPairs(benchmark::State& state) {
    if (!storeFieldLog(state)) {
        return;
    }
    // The thread's CPU time: a pass taken off the CPU by the machine's other
    // work counts only what it ran.
    auto cpuMilliseconds = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    };
    auto timed = [&](bool withMap) {
        const double from = cpuMilliseconds();
        startUpPass(withMap);
        return cpuMilliseconds() - from;
    };
    std::vector<double> ratios;
    std::vector<double> rowsOnly;
    std::vector<double> withMap;
    bool mapFirst = false;
    for (auto _ : state) {
        double plain = 0;
        double mapped = 0;
        if (mapFirst) {
            mapped = timed(true);
            plain = timed(false);
        } else {
            plain = timed(false);
            mapped = timed(true);
        }
        mapFirst = !mapFirst;
        rowsOnly.push_back(plain);
        withMap.push_back(mapped);
        ratios.push_back(mapped / plain);
    }
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    };
    state.counters["ratio_median"] = median(ratios);
    state.counters["ratio_min"] =
        ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] =
        ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
    state.counters["rows_only_ms"] = median(rowsOnly);
    state.counters["with_map_ms"] = median(withMap);
}

void BM_StartUpPassRowsOnly(benchmark::State& state) {
    runStartUpPass(state, false);
}

void BM_StartUpPassWithRepeatMap(benchmark::State& state) {
    runStartUpPass(state, true);
}

// The whole page's start-up, field tools included.
void BM_LogPageStartUp(benchmark::State& state) {
    if (!Environment::get().ok() ||
        !stored_log::replace(fieldLog(static_cast<std::size_t>(state.range(0)), 60000))) {
        state.SkipWithError("no environment");
        return;
    }
    for (auto _ : state) {
        LOGLayer* page = loadLayoutRoot<LOGLayer>(LOGLayer::kLayoutFile);
        benchmark::DoNotOptimize(page);
        state.PauseTiming();
        engine::Director::getInstance()->tick(0);
        state.ResumeTiming();
    }
}

// One live tag on a page of 10 000 rows, with repeats marked or not.
void runLiveTag(benchmark::State& state, RepeatMode mode) {
    if (!Environment::get().ok()) {
        state.SkipWithError("no environment");
        return;
    }
    LogToolsSettings settings;
    settings.repeatMode = mode;
    settings.repeatWindow = RepeatWindow::OneHour;
    const std::vector<TagData> stored = fieldLog(10000, 6000);
    if (!settings.save() || !stored_log::replace(stored)) {
        state.SkipWithError("cannot store");
        return;
    }
    engine::RefPtr<LOGLayer> page(loadLayoutRoot<LOGLayer>(LOGLayer::kLayoutFile));
    const BLEReceiver::TagDatBack liveTag = BLEReceiver::getInstance()->getTagDatBack();
    if (!page || !liveTag) {
        state.SkipWithError("no log page");
        return;
    }
    const TagData tag = stored[stored.size() / 2];  // an animal read before
    std::int64_t done = 0;
    for (auto _ : state) {
        liveTag("bench", tag);
        if (++done % 100 == 0) {
            state.PauseTiming();
            if (!stored_log::replace(stored)) {
                state.SkipWithError("cannot store");
                break;
            }
            page->getList()->removeTagItemsIf(
                [](const TagItem& item) { return item.tag.rowNumber > 10000; });
            page->getFieldTools()->rowsRemoved();
            page->getList()->resetInnerS();
            MemoryScene::getInstance()->getList()->clearTagItems();
            state.ResumeTiming();
        }
    }
    if (!LogToolsSettings{}.save()) {
        state.SkipWithError("cannot store the settings back");
    }
}

void BM_LiveTagMarkingOff(benchmark::State& state) {
    runLiveTag(state, RepeatMode::EveryRead);
}

void BM_LiveTagMarkingOn(benchmark::State& state) {
    runLiveTag(state, RepeatMode::Mark);
}

}  // namespace

BENCHMARK(BM_FilterNew)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterNarrow)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepeatMapPass)
    ->Args({0, 60000, 1})
    ->Args({1, 60000, 1})
    ->Args({1, 60000, 0})
    ->Args({0, 500, 1})
    ->Args({1, 500, 1})
    ->Args({1, 500, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpPassRowsOnly)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpPassWithRepeatMap)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpPassPairs)->Arg(100000)->Iterations(21)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogPageStartUp)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveTagMarkingOff)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LiveTagMarkingOn)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
