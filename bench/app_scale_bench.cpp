// The whole app with a big stored log: for logs of 0, 1 000, 10 000 and
// 100 000 tags, each in a process of its own (the app's pages live until
// the process ends), it measures
//   - reading the stored log straight from the store, nothing else;
//   - launch to the end of the first frame of the log page (drawn through
//     the recording backend, so the draw walk counts);
//   - resident memory after start-up (and its peak);
//   - one frame while a finger drags the log;
//   - one live tag, from the Java side's data call to the end of the next
//     frame (decoded, shown, stored, passed to the memory page);
// and prints them side by side against the goals. Each figure is the median
// of five runs, each a fresh process on a freshly written store.
//
//   app_scale_bench            all sizes
//   app_scale_bench 100000     one size
//   app_scale_bench --write N DIR/, then --app N DIR/: one run, to profile
//   (--first N DIR/: up to the first frame only)

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/app_delegate.h"
#include "engine/application.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/java/inprocess_host.h"
#include "engine/render/draw_walk.h"
#include "engine/render/recording_backend.h"
#include "engine/scene.h"
#include "engine/settings_store.h"
#include "engine/touch.h"
#include "link/frame_codec.h"
#include "pages/log/log_layer.h"
#include "protocol/command_codes.h"
#include "protocol/tag_data.h"
#include "sim/simulated_radio.h"
#include "views/my_scroll_view.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kLogKey = "Reader_tag_data";
constexpr const char* kReconnectKey = "RFID_HAVE_CONNECTED_UUID_KEY";
constexpr const char* kUuid = "SIM-SCALE";
constexpr float kFrame = 1.0f / 30.0f;
constexpr int kScrollFrames = 240;
constexpr int kLiveTags = 40;
// Runs per size; every figure is their median.
constexpr int kRounds = 5;

// CPU time of this thread: on a loaded machine it moves far less than the
// wall clock does.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// kB from /proc/self/status ("VmRSS", "VmHWM").
long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    }
    return -1;
}

TagData storedTag(int i) {
    TagData tag;
    tag.longitude = 113.25 + i * 1e-6;
    tag.latitude = 22.5 - i * 1e-6;
    tag.tagType = 1 + i % 3;
    tag.rowNumber = i + 1;
    tag.year = 24;
    tag.month = 1 + (i / 2678400) % 12;
    tag.day = 1 + (i / 86400) % 28;
    tag.hour = (i / 3600) % 24;
    tag.minute = (i / 60) % 60;
    tag.second = i % 60;
    const unsigned long long number = 985000000000ULL + static_cast<unsigned long long>(i);
    for (int b = 0; b < 6; ++b)
        tag.number[5 - b] = static_cast<unsigned char>((number >> (8 * b)) & 0xFF);
    tag.numberLength = tag.tagType == 3 ? 5 : 6;
    tag.temperatureUnit = 0;
    tag.temperature = tag.tagType == 2 ? 36.6f : 999.0f;
    tag.recordNumber = i + 1;
    return tag;
}

// The parent writes each size's store before its child starts.
bool writeStore(const std::string& dir, int count) {
    engine::SettingsStore store(dir + "settings.db");
    if (!store.isOpen())
        return false;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(count) * sizeof(TagData));
    for (int i = 0; i < count; ++i) {
        const TagData tag = storedTag(i);
        std::memcpy(bytes.data() + static_cast<std::size_t>(i) * sizeof(TagData), &tag,
                    sizeof(TagData));
    }
    return store.setDataForKey(kLogKey, bytes.data(), bytes.size()) &&
           store.setStringForKey(kReconnectKey, kUuid);
}

// The 0x73 text frame of one live read.
std::string liveTagText(int i) {
    const sim::TagRecord record =
        sim::makeTagRecord(sim::kTypeFdxB, sim::ReadTime{24, 6, 1, 8, i / 60 % 60, i % 60}, 0,
                           986000000000ULL + static_cast<unsigned long long>(i));
    std::vector<unsigned char> frame{command_code::kStartMark,
                                     static_cast<unsigned char>(record.size() + 1),
                                     command_code::kTagRead};
    frame.insert(frame.end(), record.begin(), record.end());
    frame.insert(frame.end(), {0, 0, command_code::kEndMark});
    std::string text(2 * frame.size(), '\0');
    int len = 0;
    frame_codec::changeCharToAssic(frame.data(), static_cast<int>(frame.size()),
                                   reinterpret_cast<unsigned char*>(text.data()), len);
    text.resize(static_cast<std::size_t>(len));
    return text;
}

// The log read straight from the store, once, in a fresh process as the
// launch is: the time to beat.
int measureRead(int count, const std::string& dir) {
    const auto start = Clock::now();
    engine::SettingsStore store(dir + "settings.db");
    const std::vector<unsigned char> log = store.getDataForKey(kLogKey);
    const double ms = msSince(start);
    if (log.size() != static_cast<std::size_t>(count) * sizeof(TagData)) {
        std::fprintf(stderr, "the store holds %zu bytes\n", log.size());
        return 1;
    }
    std::printf("read_ms %.3f\n", ms);
    return 0;
}

// One size, in this process: prints "key value" lines.
int measure(int count, const std::string& dir, bool firstFrameOnly) {
    std::map<std::string, double> out;
    out["rss_before_kb"] = static_cast<double>(statusKb("VmRSS"));

    engine::FileUtils::getInstance()->setSearchPaths({VANTREL_RESOURCE_DIR});
    engine::FileUtils::getInstance()->setWritablePath(dir);
    engine::Director* director = engine::Director::getInstance();
    director->setFrameSize(engine::Size{720, 1280});
    engine::RecordingBackend backend;
    director->setRenderer([&backend](engine::Scene* scene) {
        backend.clear();
        engine::drawTree(scene, backend);
    });
    auto radio = std::make_unique<sim::SimulatedRadio>();
    radio->addScanner(sim::defaultScannerState(kUuid, "Scale Scanner"));

    const auto launchStart = Clock::now();
    const double launchCpuStart = threadCpuMs();
    vantrelAppEntry();
    if (!engine::Application::getInstance()->onLaunch()) {
        std::fprintf(stderr, "launch failed\n");
        return 1;
    }
    director->tick(kFrame);
    out["launch_ms"] = msSince(launchStart);
    out["launch_cpu_ms"] = threadCpuMs() - launchCpuStart;
    out["rss_first_frame_kb"] = static_cast<double>(statusKb("VmRSS"));
    if (firstFrameOnly) {
        std::printf("launch_ms %.3f\nlaunch_cpu_ms %.3f\n", out["launch_ms"], out["launch_cpu_ms"]);
        std::fflush(stdout);
        // The app's objects live until the process ends.
        _exit(0);
    }
    // A long log's older rows follow a batch a frame: until all are in, the
    // longest frame is how long a touch may wait.
    {
        double longest = 0;
        double last = 0;
        int frames = 0;
        while (LOGLayer::getInstance()->isLoadingOlderRows()) {
            const auto start = Clock::now();
            director->tick(kFrame);
            last = msSince(start);
            longest = std::max(longest, last);
            ++frames;
        }
        out["whole_log_ms"] = msSince(launchStart);
        out["loading_frame_ms"] = longest;
        out["loading_last_frame_ms"] = last;
        out["loading_frames"] = frames;
        out["rss_loaded_kb"] = static_cast<double>(statusKb("VmRSS"));
        out["rss_peak_loaded_kb"] = static_cast<double>(statusKb("VmHWM"));
    }

    // The memory page and scanner list at 1 s, the remembered scanner
    // connected, its memory downloaded and its details read.
    director->advance(4.0f, kFrame);
    out["rss_after_kb"] = static_cast<double>(statusKb("VmRSS"));
    out["rss_anon_kb"] = static_cast<double>(statusKb("RssAnon"));
    out["rss_file_kb"] = static_cast<double>(statusKb("RssFile"));
    out["rss_peak_kb"] = static_cast<double>(statusKb("VmHWM"));

    MyScrollView* list = nullptr;
    for (engine::Node* child : LOGLayer::getInstance()->getChildren()) {
        if ((list = dynamic_cast<MyScrollView*>(child)) != nullptr)
            break;
    }
    out["rows"] = static_cast<double>(list != nullptr ? list->getTagItemCount() : 0);
    if (list == nullptr || list->getTagItemCount() != static_cast<std::size_t>(count)) {
        std::fprintf(stderr, "the log page shows %.0f rows\n", out["rows"]);
        return 1;
    }

    {
        std::vector<double> idle;
        for (int i = 0; i < 60; ++i) {
            const auto start = Clock::now();
            director->tick(kFrame);
            idle.push_back(msSince(start) * 1000);
        }
        out["idle_frame_us"] = median(idle);
    }
    {
        // A finger drags the log upwards, towards older rows, a little each frame.
        const engine::Size size = list->getContentSize();
        engine::Vec2 finger = list->convertToWorldSpace(engine::Vec2{size.width / 2, 200});
        auto* touches = engine::TouchDispatcher::getInstance();
        touches->touchBegan(1, finger);
        std::vector<double> frames;
        for (int i = 0; i < kScrollFrames; ++i) {
            finger.y += (i / 40) % 2 == 0 ? 12.0f : -12.0f;
            touches->touchMoved(1, finger);
            const auto start = Clock::now();
            director->tick(kFrame);
            frames.push_back(msSince(start) * 1000);
        }
        touches->touchEnded(1, finger);
        director->advance(2.0f, kFrame);
        out["scroll_frame_us"] = median(frames);
    }
    {
        std::vector<double> tags;
        for (int i = 0; i < kLiveTags; ++i) {
            const std::string text = liveTagText(i);
            const auto start = Clock::now();
            engine::java::inprocess::callNative("MyBluetooth", "readDataCallBack",
                                                {std::string("Scale Scanner"), std::string(kUuid),
                                                 engine::java::Bytes(text.begin(), text.end())});
            director->tick(kFrame);
            tags.push_back(msSince(start) * 1000);
        }
        out["live_tag_us"] = median(tags);
        out["rss_live_kb"] = static_cast<double>(statusKb("VmRSS"));
        if (list->getTagItemCount() != static_cast<std::size_t>(count + kLiveTags)) {
            std::fprintf(stderr, "live tags shown: %zu\n", list->getTagItemCount() - count);
            return 1;
        }
    }
    for (const auto& [key, value] : out)
        std::printf("%s %.3f\n", key.c_str(), value);
    std::fflush(stdout);
    // The app's objects live until the process ends; nothing to tear down.
    director->setRenderer({});
    radio.reset();
    return 0;
}

// Runs this program in `mode` on the store in `dir` and reads its figures.
bool runChild(const char* self, const char* mode, int count, const std::string& dir,
              std::map<std::string, double>& figures) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const std::string countText = std::to_string(count);
    std::vector<char*> args{const_cast<char*>(self), const_cast<char*>(mode),
                            const_cast<char*>(countText.c_str()), const_cast<char*>(dir.c_str()),
                            nullptr};
    pid_t pid = 0;
    bool ok = posix_spawn(&pid, self, &actions, nullptr, args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    if (ok)
        ok = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::istringstream lines(text);
    std::string key;
    double value = 0;
    while (lines >> key >> value)
        figures[key] = value;
    return ok;
}

// Every figure of one size: the median of `rounds` runs, each with a store
// written afresh (the live tags of a run grow it).
bool measureSize(const char* self, int count, int rounds, std::map<std::string, double>& out) {
    std::map<std::string, std::vector<double>> runs;
    for (int round = 0; round < rounds; ++round) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vantrel-scale-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return false;
        const std::string dir = pattern + "/";
        std::map<std::string, double> figures;
        // The store on disk before the launch, as a phone's is: a launch
        // that writes anything would otherwise wait for the whole new file.
        const bool written = writeStore(dir, count);
        sync();
        const bool ok = written && runChild(self, "--read", count, dir, figures) &&
                        runChild(self, "--app", count, dir, figures);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        if (!ok)
            return false;
        for (const auto& [key, value] : figures)
            runs[key].push_back(value);
    }
    for (auto& [key, values] : runs)
        out[key] = median(values);
    return true;
}

void printRow(const char* label, const std::vector<int>& sizes,
              std::map<int, std::map<std::string, double>>& all, const char* key, double scale,
              const char* format) {
    std::printf("%-34s", label);
    for (int size : sizes) {
        std::printf(format, all[size][key] * scale);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--app") == 0)
        return measure(std::atoi(argv[2]), argv[3], false);
    if (argc == 4 && std::strcmp(argv[1], "--first") == 0)
        return measure(std::atoi(argv[2]), argv[3], true);
    if (argc == 4 && std::strcmp(argv[1], "--read") == 0)
        return measureRead(std::atoi(argv[2]), argv[3]);
    // A store to profile one child on: "--write N DIR/", then "--app N DIR/".
    if (argc == 4 && std::strcmp(argv[1], "--write") == 0)
        return writeStore(argv[3], std::atoi(argv[2])) ? 0 : 1;

    std::vector<int> sizes{0, 1000, 10000, 100000};
    if (argc == 2)
        sizes = {std::atoi(argv[1])};
    std::map<int, std::map<std::string, double>> all;
    for (int size : sizes) {
        if (!measureSize("/proc/self/exe", size, kRounds, all[size])) {
            std::fprintf(stderr, "the run with %d tags failed\n", size);
            return 1;
        }
    }

    std::printf("%-34s", "stored tags");
    for (int size : sizes)
        std::printf("%12d", size);
    std::printf("\n");
    for (int size : sizes)
        all[size]["log_mb"] = size * 120.0 / 1e6;
    printRow("stored log (MB)", sizes, all, "log_mb", 1, "%12.2f");
    printRow("read the log from the store (ms)", sizes, all, "read_ms", 1, "%12.2f");
    printRow("launch to first log frame (ms)", sizes, all, "launch_ms", 1, "%12.2f");
    printRow("  of it on the CPU (ms)", sizes, all, "launch_cpu_ms", 1, "%12.2f");
    printRow("launch to every row in (ms)", sizes, all, "whole_log_ms", 1, "%12.2f");
    printRow("frames until then", sizes, all, "loading_frames", 1, "%12.0f");
    printRow("longest frame meanwhile (ms)", sizes, all, "loading_frame_ms", 1, "%12.2f");
    printRow("  the last one (ms)", sizes, all, "loading_last_frame_ms", 1, "%12.2f");
    printRow("resident at the first frame (MB)", sizes, all, "rss_first_frame_kb", 1.0 / 1024,
             "%12.1f");
    printRow("resident, every row in (MB)", sizes, all, "rss_loaded_kb", 1.0 / 1024, "%12.1f");
    printRow("  peak until then (MB)", sizes, all, "rss_peak_loaded_kb", 1.0 / 1024, "%12.1f");
    printRow("resident after start-up (MB)", sizes, all, "rss_after_kb", 1.0 / 1024, "%12.1f");
    printRow("  of which anonymous (MB)", sizes, all, "rss_anon_kb", 1.0 / 1024, "%12.1f");
    printRow("  of which files (MB)", sizes, all, "rss_file_kb", 1.0 / 1024, "%12.1f");
    printRow("resident peak (MB)", sizes, all, "rss_peak_kb", 1.0 / 1024, "%12.1f");
    printRow("resident after the live tags (MB)", sizes, all, "rss_live_kb", 1.0 / 1024, "%12.1f");
    printRow("frame, idle (us)", sizes, all, "idle_frame_us", 1, "%12.1f");
    printRow("frame while the log scrolls (us)", sizes, all, "scroll_frame_us", 1, "%12.1f");
    printRow("one live tag (us)", sizes, all, "live_tag_us", 1, "%12.1f");

    if (all.count(0) && all.count(1000) && all.count(10000) && all.count(100000)) {
        auto& none = all[0];
        auto& small = all[1000];
        auto& mid = all[10000];
        auto& big = all[100000];
        const double fixedMb = none["rss_after_kb"] / 1024;
        const double bigMb = big["rss_after_kb"] / 1024;
        std::printf("\ngoals\n");
        std::printf("  launch t(100 000) / t(10 000)      %6.2f   (at most 12)\n",
                    big["launch_ms"] / mid["launch_ms"]);
        std::printf("  launch / read, 100 000             %6.2f   (at most 3)\n",
                    big["launch_ms"] / big["read_ms"]);
        std::printf("  resident at 100 000 (MB)           %6.1f   = %.1f fixed + %.1f (log %.1f)\n",
                    bigMb, fixedMb, bigMb - fixedMb, big["log_mb"]);
        std::printf("  bytes per stored tag               %6.0f   (the record is 120)\n",
                    (big["rss_after_kb"] - none["rss_after_kb"]) * 1024 / 100000);
        std::printf("  scroll frame 100 000 / 1 000       %6.2f   (at most 1.5)\n",
                    big["scroll_frame_us"] / small["scroll_frame_us"]);
        std::printf("  live tag 100 000 / 1 000           %6.2f   (at most 2)\n",
                    big["live_tag_us"] / small["live_tag_us"]);
    }
    return 0;
}
