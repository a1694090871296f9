/*
 * Measures what receiving scanner data costs the app in CPU time, first for decoding one tag
 * record and then for downloading a whole memory from a simulated scanner. In a download the
 * request leaves through the sender and a timing shim to the simulated radio, and the reply comes
 * back through the wrapped data entry point to the receiver, whose callback keeps the tags and
 * requests the next block. One total collects time inside the app's entry point, the other time
 * inside the scanner's send call, and their difference is reported. The singletons and the host
 * class are shared by the whole process, so one download must be torn down before the next is
 * built.
 */
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/java/inprocess_host.h"
#include "engine/settings_store.h"
#include "link/ble_handler.h"
#include "link/zet_bluetooth.h"
#include "protocol/ble_receiver.h"
#include "protocol/ble_sender.h"
#include "sim/simulated_radio.h"

namespace {

namespace java = engine::java;

// Counts processor time of the calling thread only, so sleeping and other threads add nothing.
// Just differences between two calls mean something; 2 s and 500000000 ns come back as 2.5.
double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_DecodeTagData(benchmark::State& state) {
    std::vector<sim::TagRecord> records;
    for (int i = 0; i < 1024; ++i) {
        // Varies the input so that decoding does not see one repeated record: i = 61 gives type 2,
        // second 1, record number 62 and a last byte of 61. That byte wraps after 255.
        records.push_back(sim::makeTagRecord(1 + i % 3, {24, 5, 17, 13, 45, i % 60}, i + 1,
                                             985000000000ULL + static_cast<unsigned>(i),
                                             static_cast<unsigned char>(i)));
    }
    ScannerInfo scanner;
    scanner.temperatureUnit = 1;
    std::size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index from 1023 back to 0. It works because the record count is 1024,
        // a power of two, so the two must change together.
        TagData tag = BLEReceiver::decodeTagData(records[i++ & 1023].data(), &scanner);
        benchmark::DoNotOptimize(tag);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeTagData);

// The app's side of a download, as the memory page drives it: each block
// reply asks for the next block and keeps the tags.
class Download {
  public:
    explicit Download(int records) : records_(records) {
        const auto dir = std::filesystem::temp_directory_path() / "vantrel-protocol-bench";
        std::filesystem::create_directories(dir);
        engine::FileUtils::getInstance()->setWritablePath(dir.string() + "/");
        engine::SettingsStore::resetInstance();

        radio_ = std::make_unique<sim::SimulatedRadio>();
        // The counter makes a new id for each run, such as BENCH-1000-1 and then BENCH-1000-2, so
        // nothing the singletons keep under an earlier id can match this scanner.
        uuid_ = "BENCH-" + std::to_string(records) + "-" + std::to_string(++runs_);
        sim::ScannerState state = sim::defaultScannerState(uuid_, "Bench");
        state.memory.clear();
        scanner_ = &radio_->addScanner(state);
        scanner_->fillMemory(records);
        // Comes after the radio is built, because the shim first fetches the object it forwards
        // to, and before scanning and connecting start.
        installTimingShim();

        BLEReceiver* receiver = BLEReceiver::getInstance();
        ZetBlueTooth::getInstance()->doStartScan();
        tickUntil([&] { return !BLEHandler::getInstance()->devices.empty(); });
        BLEHandler::getInstance()->connectDevice(uuid_);
        tickUntil([&] { return BLEHandler::getInstance()->getConnectedUUID() == uuid_; });

        receiver->setGetSomeTagsBack(
            [this](std::string, unsigned char, int first, int, std::vector<TagData> tags) {
                for (TagData& tag : tags) {
                    // Numbered from the size before the push, so rows run 1, 2, 3 in order of
                    // arrival across blocks.
                    tag.rowNumber = static_cast<int>(tags_.size()) + 1;
                    tags_.push_back(tag);
                }
                // Record numbers start at 1. With 1000 records the blocks start at 1, 9, and so on
                // to 993; 993 + 8 is 1001, past the end, so the chain of requests stops there.
                if (first + 8 <= records_)
                    BLESender::getInstance()->sendGetEightTagData(uuid_, first + 8, {});
            });
        // Room is taken up front so that growing the vector does not count as app time during the
        // download.
        tags_.reserve(static_cast<std::size_t>(records));
    }

    ~Download() {
        // Both callbacks that capture this object are taken out before it goes. The host class is
        // removed last, since its shim captures this object too and disconnecting may still call
        // through it.
        BLEReceiver::getInstance()->setGetSomeTagsBack({});
        ZetBlueTooth::getInstance()->setReadDataBackFun(appEntry_);
        BLEHandler::getInstance()->disconnectDevice(uuid_);
        tickUntil([&] { return !scanner_->isConnected(); });
        engine::Director::getInstance()->tick(1.0f / 30.0f);
        BLESender::getInstance()->resetQueues();
        radio_.reset();
        java::inprocess::removeHostClass("MyBluetooth");
    }

    // Returns total thread CPU seconds of the download.
    double run() {
        const double start = threadCpuSeconds();
        // Only the first request is sent here; the callback set in the constructor sends the rest
        // while the director ticks.
        BLESender::getInstance()->sendGetEightTagData(uuid_, 1, {});
        tickUntil([&] { return static_cast<int>(tags_.size()) >= records_; });
        return threadCpuSeconds() - start;
    }

    // CPU seconds spent in the app: inside its data entry point, less the
    // simulated scanner's handling of the requests sent from there.
    double appSeconds() const { return inApp_ - inScanner_; }
    std::size_t tags() const { return tags_.size(); }

  private:
    template <class Done>
    static void tickUntil(Done done) {
        // The condition is tested before each tick, so one that already holds costs none. After 10
        // million ticks the loop gives up without telling the caller, which is why the benchmark
        // checks the tag count itself.
        for (int i = 0; i < 10'000'000 && !done(); ++i) {
            engine::Director::getInstance()->tick(1.0f / 30.0f);
        }
    }

    // Wraps the Java side so the time spent on each side can be told apart.
    void installTimingShim() {
        // Must run before the class is replaced below. Looked up afterwards, the object would be
        // the shim, which would then forward calls to itself without end.
        radioObject_ = java::asObject(
            java::callStaticMethod("MyBluetooth", "getMyBluetooth", "()Ljava/lang/Object;", {}));
        shim_ = std::make_shared<java::inprocess::HostObject>();
        for (const char* name : {"startScan", "stopScan"}) {
            shim_->define(name, "()V", [this, name](const auto& args) {
                return java::callMethod(radioObject_, name, "()V", args).value;
            });
        }
        for (const char* name : {"ConnectBLE", "disConnectBLE"}) {
            shim_->define(name, "(Ljava/lang/String;)V", [this, name](const auto& args) {
                return java::callMethod(radioObject_, name, "(Ljava/lang/String;)V", args).value;
            });
        }
        shim_->define("sendData", "([BILjava/lang/String;)Z", [this](const auto& args) {
            const double start = threadCpuSeconds();
            auto result =
                java::callMethod(radioObject_, "sendData", "([BILjava/lang/String;)Z", args);
            inScanner_ += threadCpuSeconds() - start;
            return result.value;
        });
        java::inprocess::hostClass("MyBluetooth")
            .staticMethod("getMyBluetooth", "()Ljava/lang/Object;",
                          [this](const auto&) { return java::Value{java::ObjectRef(shim_)}; });

        auto& bridge = *ZetBlueTooth::getInstance();
        BLEReceiver::getInstance();  // the link manager installs its data callback
        // Kept both to forward data to and to put back in the destructor.
        appEntry_ = bridge.getReadDataBackFun();
        bridge.setReadDataBackFun(
            [this](std::string name, std::string uuid, unsigned char* data, int len) {
                const double start = threadCpuSeconds();
                appEntry_(name, uuid, data, len);
                inApp_ += threadCpuSeconds() - start;
            });
    }

    static inline int runs_ = 0;
    int records_;
    std::string uuid_;
    std::unique_ptr<sim::SimulatedRadio> radio_;
    // Owned by radio_, so it dangles once radio_ is reset.
    sim::SimulatedScanner* scanner_ = nullptr;
    java::ObjectRef radioObject_;
    std::shared_ptr<java::inprocess::HostObject> shim_;
    ZetBlueTooth::ReadDataBack appEntry_;
    std::vector<TagData> tags_;
    double inApp_ = 0;
    double inScanner_ = 0;
};

void BM_FullDownload(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    double app = 0;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Setup and teardown stay outside the timed part. The explicit reset below also ends this
        // download before the next iteration builds one on the same singletons.
        auto download = std::make_unique<Download>(records);
        state.ResumeTiming();
        const double seconds = download->run();
        state.PauseTiming();
        if (static_cast<int>(download->tags()) != records)
            state.SkipWithError("download incomplete");
        app += download->appSeconds();
        total += seconds;
        state.SetIterationTime(download->appSeconds());
        download.reset();
        state.ResumeTiming();
    }
    // Averages over all records of all iterations: 0.03 s for 3 iterations of 1000 records gives
    // 10 microseconds per record.
    const double n = static_cast<double>(state.iterations()) * records;
    state.counters["app_us_per_record"] = app / n * 1e6;
    state.counters["total_us_per_record"] = total / n * 1e6;
    state.SetItemsProcessed(static_cast<std::int64_t>(n));
}
// The reported time is the app time handed to SetIterationTime, not the wall clock. The first
// three counts divide evenly into blocks of eight; 65535 leaves a last block of seven.
BENCHMARK(BM_FullDownload)
    ->Arg(1000)
    ->Arg(8000)
    ->Arg(32000)
    ->Arg(65535)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
