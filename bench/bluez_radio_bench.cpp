// A download of 1 000 stored records through the whole desktop app (memory
// page, command sender, link manager, bridge), over
//   - the simulated radio (the scanner in the app's own process), and
//   - the BlueZ radio: the D-Bus client against the mock BlueZ on a private
//     dbus-daemon, at ATT MTU 23 and 247,
// each in a process of its own (the app's pages live until the process
// ends). Per download it reports records per second, the application data
// rate of the notifications, and CPU per notification: the app's thread,
// and the whole app process (the D-Bus thread included; the mock and the
// bus daemon are other processes).
//
//   bluez_radio_bench              all three
//   bluez_radio_bench sim|23|247   one

#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "bluez/support/bluez_bus.h"
#include "desktop/app/bluez_side.h"
#include "desktop/app/desktop_session.h"
#include "desktop/app/simulated_phone.h"
#include "desktop/bluez/bluez_client.h"
#include "desktop/bluez/bluez_phone.h"
#include "engine/settings_store.h"
#include "link/ble_handler.h"
#include "link/zet_bluetooth.h"
#include "pages/memory/memory_scene.h"
#include "pages/reader/reader_infos.h"

extern char** environ;

namespace {

constexpr const char* kBarn = "D4:36:39:8A:12:01";
constexpr int kRecords = 1000;
constexpr float kFrame = 1.0f / 30.0f;
constexpr int kMostFrames = 20000;

struct Radio {
    bool bluez = false;
    int mtu = 0;
    bluez_test::PrivateBus bus;
    bluez_test::MockBluezProcess mock;
    std::unique_ptr<desktop::DesktopSession> session;
    std::string dir;
    // What reached the bridge's data native.
    long notifications = 0;
    long bytes = 0;
};

Radio radio;

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& v) {
        return static_cast<double>(v.tv_sec) + static_cast<double>(v.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void frame() {
    radio.session->frame(kFrame);
    // The BlueZ radio answers in real time, on its own thread.
    if (radio.bluez)
        radio.session->bluez()->phone().inbox().waitFor(std::chrono::milliseconds(2));
}

template <class Done>
bool runUntil(Done done) {
    for (int i = 0; i < kMostFrames; ++i) {
        if (done())
            return true;
        frame();
    }
    return done();
}

bool downloaded() {
    MemoryScene* memory = MemoryScene::getInstance();
    return !memory->isDownloading &&
           memory->getRowCount() + static_cast<int>(memory->getPendingTags().size()) == kRecords;
}

bool setUp() {
    if (radio.bluez) {
        bluez_test::MockBluezProcess::Options options;
        options.mtu = radio.mtu;
        options.records = kRecords;
        if (!radio.bus.start() || !radio.mock.start(radio.bus.address(), options)) {
            std::fprintf(stderr, "the private bus or the mock BlueZ did not start\n");
            return false;
        }
    }
    std::string pattern =
        std::filesystem::temp_directory_path().string() + "/vantrel-bluez-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return false;
    radio.dir = pattern + "/";
    desktop::DesktopSession::Settings settings;
    settings.options.dataDir = radio.dir;
    settings.options.language = 2;
    settings.options.radio.bluez = radio.bluez;
    settings.options.radio.busAddress = radio.bus.address();
    settings.framePixels = {720, 1280};
    settings.resourcePaths = {VANTREL_RESOURCE_DIR};
    settings.tell = [](const std::string& line) {
        std::fprintf(stderr, "told: %s\n", line.c_str());
    };
    settings.warn = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    radio.session = std::make_unique<desktop::DesktopSession>(settings);
    if (!radio.session->start())
        return false;
    if (!radio.bluez) {
        // Our side's cost, not the air's: the simulated link answers at once.
        radio.session->phone().radio().setAllLinkDelays(0);
        sim::SimulatedScanner* barn = radio.session->phone().radio().scanner(kBarn);
        barn->state().memory.clear();
        barn->fillMemory(kRecords);
        // No reads of its own: the memory stays at the records downloaded.
        barn->setAutoRead(0, 0);
    }
    // Count what reaches the bridge, then hand it on.
    ZetBlueTooth* bridge = ZetBlueTooth::getInstance();
    auto onData = bridge->getReadDataBackFun();
    bridge->setReadDataBackFun(
        [onData](std::string name, std::string uuid, unsigned char* data, int len) {
            ++radio.notifications;
            radio.bytes += len;
            if (onData)
                onData(std::move(name), std::move(uuid), data, len);
        });
    // The scanner and memory pages come a second after start-up; a link made
    // before would start no download.
    for (float t = 0; t < 1.5f; t += kFrame)
        frame();
    BLEHandler* handler = BLEHandler::getInstance();
    const bool found = runUntil([&] {
        for (const BLEInfo& info : handler->devices) {
            if (info.uuid == kBarn)
                return true;
        }
        return false;
    });
    if (!found) {
        std::fprintf(stderr, "the scanner was not found\n");
        return false;
    }
    handler->connectDevice(kBarn);
    if (!runUntil([&] { return handler->getConnectedUUID() == kBarn; })) {
        std::fprintf(stderr, "the scanner did not connect\n");
        return false;
    }
    // The download a connection starts, and the read of the details after it.
    const bool done =
        runUntil([] { return downloaded() && !ReaderInfos::getInstance()->isLoading; });
    if (!done) {
        MemoryScene* memory = MemoryScene::getInstance();
        std::fprintf(stderr, "the first download stopped at %d rows + %zu%s%s\n",
                     memory->getRowCount(), memory->getPendingTags().size(),
                     memory->isDownloading ? ", downloading" : "",
                     ReaderInfos::getInstance()->isLoading ? ", reading details" : "");
    }
    return done;
}

void tearDown() {
    radio.session.reset();
    engine::SettingsStore::resetInstance();
    radio.mock.kill();
    radio.bus.stop();
    std::error_code ignored;
    std::filesystem::remove_all(radio.dir, ignored);
}

void download(benchmark::State& state) {
    double appCpu = 0;
    double processCpu = 0;
    long notifications = 0;
    long bytes = 0;
    for (auto _ : state) {
        const long notificationsBefore = radio.notifications;
        const long bytesBefore = radio.bytes;
        const double appBefore = threadCpuSeconds();
        const double processBefore = processCpuSeconds();
        MemoryScene::getInstance()->connectedOfUUID(kBarn);
        if (!runUntil([] { return MemoryScene::getInstance()->isDownloading; }) ||
            !runUntil(downloaded)) {
            state.SkipWithError("the download did not finish");
            return;
        }
        appCpu += threadCpuSeconds() - appBefore;
        processCpu += processCpuSeconds() - processBefore;
        notifications += radio.notifications - notificationsBefore;
        bytes += radio.bytes - bytesBefore;
    }
    const double n = static_cast<double>(notifications);
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(kRecords) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["data_kB/s"] =
        benchmark::Counter(static_cast<double>(bytes) / 1000.0, benchmark::Counter::kIsRate);
    state.counters["notifications"] = n / static_cast<double>(state.iterations());
    state.counters["app_us/notif"] = n > 0 ? appCpu * 1e6 / n : 0;
    state.counters["process_us/notif"] = n > 0 ? processCpu * 1e6 / n : 0;
}

// The D-Bus path alone, without the app: notifications of a whole payload,
// back to back, from the mock through the bus daemon and the client's thread
// into the inbox the app drains.
void dbusPath(benchmark::State& state) {
    constexpr const char* kWeide = "D4:36:39:8A:5C:17";
    constexpr std::uint32_t kFlood = 2000;
    bluez::EventInbox inbox;
    bluez::ClientSettings settings;
    settings.busAddress = radio.bus.address();
    bluez::BluezClient client(settings, inbox);
    client.start();
    client.startScan();
    auto waitFor = [&](auto done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            inbox.waitFor(std::chrono::milliseconds(50));
        }
        return done();
    };
    bool linked = false;
    long received = 0;
    long bytes = 0;
    auto take = [&] {
        for (const bluez::RadioEvent& e : inbox.takeAll()) {
            if (e.kind == bluez::RadioEvent::Kind::Found && e.address == kWeide)
                client.connect(kWeide);
            if (e.kind == bluez::RadioEvent::Kind::Connection && e.address == kWeide)
                linked = e.on;
            if (e.kind == bluez::RadioEvent::Kind::Data) {
                ++received;
                bytes += static_cast<long>(e.bytes.size());
            }
        }
    };
    if (!waitFor([&] {
            take();
            return linked;
        })) {
        state.SkipWithError("no link to the second scanner");
        return;
    }
    received = 0;
    bytes = 0;
    for (auto _ : state) {
        const long target = received + kFlood;
        radio.mock.flood(kWeide, kFlood);
        if (!waitFor([&] {
                take();
                return received >= target;
            })) {
            state.SkipWithError("the notifications did not all arrive");
            return;
        }
    }
    state.counters["notifications/s"] =
        benchmark::Counter(static_cast<double>(received), benchmark::Counter::kIsRate);
    state.counters["data_kB/s"] =
        benchmark::Counter(static_cast<double>(bytes) / 1000.0, benchmark::Counter::kIsRate);
}

int runOne(const std::string& which, int argc, char** argv) {
    radio.bluez = which != "sim";
    radio.mtu = radio.bluez ? std::atoi(which.c_str()) : 0;
    if (!setUp()) {
        std::fprintf(stderr, "%s: the app did not connect and download\n", which.c_str());
        tearDown();
        return 1;
    }
    const std::string name =
        radio.bluez ? "Download1000/bluez_mtu" + which : std::string("Download1000/simulated");
    benchmark::RegisterBenchmark(name.c_str(), download)
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    if (radio.bluez) {
        const std::string path = "DbusPath2000Notifications/mtu" + which;
        benchmark::RegisterBenchmark(path.c_str(), dbusPath)
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tearDown();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && argv[1][0] != '-') {
        const std::string which = argv[1];
        argv[1] = argv[0];
        return runOne(which, argc - 1, argv + 1);
    }
    int failed = 0;
    for (const char* which : {"sim", "23", "247"}) {
        std::vector<std::string> args = {argv[0], which};
        for (int i = 1; i < argc; ++i)
            args.emplace_back(argv[i]);
        std::vector<char*> pointers;
        for (std::string& arg : args)
            pointers.push_back(arg.data());
        pointers.push_back(nullptr);
        pid_t child = 0;
        if (posix_spawn(&child, argv[0], nullptr, nullptr, pointers.data(), environ) != 0) {
            ++failed;
            continue;
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++failed;
    }
    return failed == 0 ? 0 : 1;
}
