// The tag log grows by one 120-byte record per tag read; these measure one
// append (and one append followed by reading the whole log back) at several
// log lengths. The per-append cost should not grow with the length.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "engine/settings_store.h"

namespace {

constexpr std::size_t kRecordSize = 120;
const std::string kKey = "Reader_tag_data";

// Every so many appends the log is put back to its starting length, so the
// length measured stays the one named.
constexpr std::int64_t kRestoreEvery = 100;

std::vector<unsigned char> records(std::size_t count) {
    std::vector<unsigned char> bytes(count * kRecordSize);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<unsigned char>(i * 31 + i / kRecordSize);
    }
    return bytes;
}

// `checked`: the chunks keep their checksums (the store as it writes
// them); without, their sums are cleared, which gives the reads and appends
// of the store before it had checksums.
class ScratchStore {
  public:
    explicit ScratchStore(const std::vector<unsigned char>& initial, bool checked = true)
        : checked_(checked) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vantrel-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            dir_ = pattern;
            store_ = std::make_unique<engine::SettingsStore>(dir_ + "/settings.db");
        }
        initial_ = initial;
        ok_ = store_ && store_->isOpen() && restore();
    }
    ~ScratchStore() {
        store_.reset();
        if (!dir_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir_, ignored);
        }
    }
    ScratchStore(const ScratchStore&) = delete;
    ScratchStore& operator=(const ScratchStore&) = delete;

    bool ok() const { return ok_; }
    engine::SettingsStore& store() { return *store_; }
    bool restore() {
        if (!store_->setDataForKey(kKey, initial_.data(), initial_.size())) {
            return false;
        }
        if (checked_) {
            return true;
        }
        sqlite3* db = nullptr;
        const bool cleared = sqlite3_open((dir_ + "/settings.db").c_str(), &db) == SQLITE_OK &&
                             sqlite3_exec(db, "UPDATE chunks SET sum = NULL, sum64 = NULL", nullptr,
                                          nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return cleared;
    }

  private:
    std::string dir_;
    std::unique_ptr<engine::SettingsStore> store_;
    std::vector<unsigned char> initial_;
    bool checked_ = true;
    bool ok_ = false;
};

void runAppends(benchmark::State& state, bool readBack, bool checked = true) {
    const auto count = static_cast<std::size_t>(state.range(0));
    ScratchStore scratch(records(count), checked);
    if (!scratch.ok()) {
        state.SkipWithError("cannot open a scratch store");
        return;
    }
    const std::vector<unsigned char> record = records(1);
    std::int64_t done = 0;
    for (auto _ : state) {
        if (!scratch.store().appendDataForKey(kKey, record.data(), record.size())) {
            state.SkipWithError("append failed");
            break;
        }
        if (readBack) {
            std::vector<unsigned char> whole = scratch.store().getDataForKey(kKey);
            benchmark::DoNotOptimize(whole.data());
        }
        if (++done % kRestoreEvery == 0) {
            state.PauseTiming();
            scratch.restore();
            state.ResumeTiming();
        }
    }
    state.counters["records"] = static_cast<double>(count);
}

void BM_Append(benchmark::State& state) {
    runAppends(state, false);
}
void BM_AppendThenReadWhole(benchmark::State& state) {
    runAppends(state, true);
}

void BM_AppendUnchecked(benchmark::State& state) {
    runAppends(state, false, false);
}

void readWhole(benchmark::State& state, bool checked) {
    const auto count = static_cast<std::size_t>(state.range(0));
    ScratchStore scratch(records(count), checked);
    if (!scratch.ok()) {
        state.SkipWithError("cannot open a scratch store");
        return;
    }
    for (auto _ : state) {
        std::vector<unsigned char> whole = scratch.store().getDataForKey(kKey);
        benchmark::DoNotOptimize(whole.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(count * kRecordSize));
    state.counters["records"] = static_cast<double>(count);
}

// The checked read against the same read of chunks without sums.
void BM_ReadWhole(benchmark::State& state) {
    readWhole(state, true);
}
void BM_ReadWholeUnchecked(benchmark::State& state) {
    readWhole(state, false);
}

// Opening checks the file (SQLite's quick check), which reads every page
// once: compare with reading the whole log.
void BM_OpenWithCheck(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::string path;
    {
        ScratchStore scratch(records(count));
        if (!scratch.ok()) {
            state.SkipWithError("cannot open a scratch store");
            return;
        }
        path = (std::filesystem::temp_directory_path() /
                ("vantrel-bench-open-" + std::to_string(count) + ".db"))
                   .string();
        std::filesystem::remove(path);
        static_cast<void>(scratch.store().checkpoint());
        std::filesystem::copy_file(scratch.store().getPath(), path);
    }
    for (auto _ : state) {
        engine::SettingsStore store(path);
        if (!store.isOpen() || store.getLastRecovery().happened) {
            state.SkipWithError("the copy did not open clean");
            break;
        }
    }
    state.counters["records"] = static_cast<double>(count);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::error_code ignored;
        std::filesystem::remove(path + suffix, ignored);
    }
}

BENCHMARK(BM_Append)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendThenReadWhole)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendUnchecked)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadWhole)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadWholeUnchecked)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenWithCheck)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
