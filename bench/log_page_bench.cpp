// The tag log at 1 000, 10 000 and 100 000 stored records: the page's
// start-up (layout, stored log read, one row per record) and one live tag
// (its row, the stored log's append, the memory page's row). Start-up should
// grow linearly with the log; a live tag should cost the same at any length.
// For comparison, the store step of a live tag done by rewriting the whole
// value, as it was before the append.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/layout_root.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/ref.h"
#include "engine/settings_store.h"
#include "pages/log/log_layer.h"
#include "pages/log/stored_log.h"
#include "pages/memory/memory_scene.h"
#include "protocol/ble_receiver.h"
#include "views/my_scroll_view.h"

#ifndef VANTREL_RESOURCE_DIR
#error "VANTREL_RESOURCE_DIR must name the resources folder"
#endif

namespace {

// Every so many live tags the log goes back to the length measured.
constexpr std::int64_t kRestoreEvery = 100;

TagData tagNumbered(int n) {
    TagData tag;
    tag.tagType = 1;
    tag.year = 24;
    tag.month = 5;
    tag.day = 17;
    tag.hour = 13;
    tag.minute = n % 60;
    tag.second = (n / 60) % 60;
    tag.number[4] = static_cast<unsigned char>(n >> 8);
    tag.number[5] = static_cast<unsigned char>(n);
    tag.numberLength = 6;
    tag.temperature = 999.0f;
    tag.recordNumber = n;
    return tag;
}

std::vector<TagData> tags(std::size_t count) {
    std::vector<TagData> all;
    all.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        all.push_back(tagNumbered(static_cast<int>(i) + 1));
    }
    return all;
}

// The app's resources, a scratch writable folder with a fresh store, a
// 720 x 1280 window; made once for the whole run.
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
            (std::filesystem::temp_directory_path() / "vantrel-bench-log-XXXXXX").string();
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

void drainAutoreleasePool() {
    engine::Director::getInstance()->tick(0);
}

// Writes a buffer larger than the processor's caches, so that the next round
// starts with none of the log in them, as a start of the app does.
void evictCaches() {
    static std::vector<unsigned char> scratch(std::size_t{64} * 1024 * 1024);
    static unsigned char value = 0;
    ++value;
    for (std::size_t i = 0; i < scratch.size(); i += 64) {
        scratch[i] = value;
    }
    benchmark::DoNotOptimize(scratch.data());
}

// Stores a log of `state.range(0)` tags as the round's starting point and
// gives it back; false (with the benchmark skipped) when that cannot be done.
bool storeStartingLog(benchmark::State& state, std::vector<TagData>& stored) {
    if (!Environment::get().ok()) {
        state.SkipWithError("no environment");
        return false;
    }
    stored = tags(static_cast<std::size_t>(state.range(0)));
    if (!stored_log::replace(stored)) {
        state.SkipWithError("cannot store the log");
        return false;
    }
    return true;
}

void BM_LogStartUp(benchmark::State& state) {
    std::vector<TagData> stored;
    if (!storeStartingLog(state, stored)) {
        return;
    }
    const std::size_t count = stored.size();
    stored = {};
    for (auto _ : state) {
        LOGLayer* page = loadLayoutRoot<LOGLayer>(LOGLayer::kLayoutFile);
        if (page == nullptr || page->getList()->getTagItemCount() != count) {
            state.SkipWithError("the page did not load the log");
            break;
        }
        state.PauseTiming();
        drainAutoreleasePool();
        // A start reads the log through a store opened afresh, not from the
        // page cache of the last round.
        engine::SettingsStore::resetInstance();
        engine::SettingsStore::getInstance()->isOpen();
        evictCaches();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(count);
    state.SetComplexityN(state.range(0));
}

void BM_LogLiveTag(benchmark::State& state) {
    std::vector<TagData> stored;
    if (!storeStartingLog(state, stored)) {
        return;
    }
    const std::size_t count = stored.size();
    engine::RefPtr<LOGLayer> page(loadLayoutRoot<LOGLayer>(LOGLayer::kLayoutFile));
    MemoryScene* memory = MemoryScene::getInstance();
    const BLEReceiver::TagDatBack liveTag = BLEReceiver::getInstance()->getTagDatBack();
    if (!page || !liveTag) {
        state.SkipWithError("no log page");
        return;
    }
    const auto restore = [&] {
        stored_log::replace(stored);
        page->getList()->removeTagItemsIf(
            [count](const TagItem& item) { return item.tag.rowNumber > static_cast<int>(count); });
        page->getList()->resetInnerS();
        memory->getList()->clearTagItems();
    };
    const TagData tag = tagNumbered(static_cast<int>(count) + 1);
    std::int64_t done = 0;
    for (auto _ : state) {
        liveTag("bench", tag);
        if (++done % kRestoreEvery == 0) {
            state.PauseTiming();
            restore();
            state.ResumeTiming();
        }
    }
    restore();
    drainAutoreleasePool();
    state.counters["stored"] = static_cast<double>(count);
}

// The store step of a live tag alone, as it is (append) and as it was
// (read the whole value, append the record, write it all back).
void runStoreStep(benchmark::State& state, bool rewrite) {
    std::vector<TagData> stored;
    if (!storeStartingLog(state, stored)) {
        return;
    }
    const std::size_t count = stored.size();
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    const TagData tag = tagNumbered(static_cast<int>(count) + 1);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&tag);
    std::int64_t done = 0;
    for (auto _ : state) {
        bool ok = false;
        if (rewrite) {
            std::vector<unsigned char> value = store->getDataForKey(stored_log::kKey);
            value.insert(value.end(), bytes, bytes + sizeof(TagData));
            ok = store->setDataForKey(stored_log::kKey, value.data(), value.size());
        } else {
            ok = stored_log::append(tag);
        }
        if (!ok) {
            state.SkipWithError("the store refused the record");
            break;
        }
        if (++done % kRestoreEvery == 0) {
            state.PauseTiming();
            stored_log::replace(stored);
            state.ResumeTiming();
        }
    }
    state.counters["stored"] = static_cast<double>(count);
}

void BM_StoreStepAppend(benchmark::State& state) {
    runStoreStep(state, false);
}

void BM_StoreStepRewrite(benchmark::State& state) {
    runStoreStep(state, true);
}

}  // namespace

BENCHMARK(BM_LogStartUp)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_LogLiveTag)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreStepAppend)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreStepRewrite)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // Large buffers come fresh from the system and go back when freed, in
    // every round and at every length, as in a process that has just
    // started; glibc would otherwise keep some between rounds by a rule
    // that depends on their size.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
