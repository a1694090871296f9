// A download of 1 000 stored records from a simulated scanner whose replies
// take 50 ms (the desktop's scanners), in virtual time, driven two ways:
//   - fixed frames of 1/30 s, as a loop that only ticks does;
//   - the way the desktop's window loop sleeps: until the next frame is due,
//     at the frame interval while something changes on screen, else when the
//     next timer or link event is due (WindowLoop::secondsToNextFrame).
// The scanner's floor is one reply delay per block after the first. The
// figure is the time from the first block shown to the last; also the
// frames drawn while the app sits idle afterwards.

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

#include "app/app_delegate.h"
#include "engine/application.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/render/draw_walk.h"
#include "engine/render/recording_backend.h"
#include "engine/scene.h"
#include "engine/settings_store.h"
#include "pages/memory/memory_scene.h"
#include "sim/simulated_radio.h"

namespace {

constexpr const char* kUuid = "SIM-DOWNLOAD";
constexpr int kRecords = 1000;
constexpr int kPerBlock = 8;
constexpr float kReplyDelay = 0.05f;
constexpr double kFrame = 1.0 / 30.0;
constexpr double kLongestSleep = 1.0;

// The next step of virtual time as the window loop takes it.
double eventDrivenStep() {
    return engine::Director::getInstance()->getIdleWait(kLongestSleep);
}

double fixedStep() {
    return kFrame;
}

// Virtual seconds from the first block shown to the whole download.
double download(const std::function<double()>& step, unsigned long long& ticks) {
    engine::Director* director = engine::Director::getInstance();
    MemoryScene* memory = MemoryScene::getInstance();
    memory->connectedOfUUID(kUuid);
    double now = 0;
    double firstBlock = -1;
    const unsigned long long ticks0 = director->getFrameCount();
    while (now < 120) {
        const double dt = step();
        director->tick(static_cast<float>(dt));
        now += dt;
        if (firstBlock < 0 && memory->getRowCount() > 0)
            firstBlock = now;
        if (memory->getRowCount() >= kRecords && !memory->isDownloading)
            break;
    }
    ticks = director->getFrameCount() - ticks0;
    if (memory->getRowCount() != kRecords) {
        std::fprintf(stderr, "downloaded %d of %d records\n", memory->getRowCount(), kRecords);
        return -1;
    }
    return now - firstBlock;
}

}  // namespace

int main() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-dl-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return 1;
    const std::string dir = pattern + "/";
    {
        engine::SettingsStore store(dir + "settings.db");
        store.setStringForKey("RFID_HAVE_CONNECTED_UUID_KEY", kUuid);
    }
    engine::FileUtils::getInstance()->setSearchPaths({VANTREL_RESOURCE_DIR});
    engine::FileUtils::getInstance()->setWritablePath(dir);
    engine::Director* director = engine::Director::getInstance();
    director->setFrameSize(engine::Size{720, 1280});
    engine::RecordingBackend backend;
    director->setRenderer([&backend](engine::Scene* scene) {
        backend.beginFrame();
        engine::drawTree(scene, backend);
    });
    auto radio = std::make_unique<sim::SimulatedRadio>();
    sim::SimulatedScanner& scanner =
        radio->addScanner(sim::defaultScannerState(kUuid, "Download Scanner"));
    scanner.setLinkDelay(kReplyDelay);
    scanner.state().memory.clear();
    scanner.fillMemory(kRecords);

    vantrelAppEntry();
    if (!engine::Application::getInstance()->onLaunch())
        return 1;
    // Start-up, the remembered scanner connected, a first download.
    director->advance(20.0f);

    const double floor = (kRecords / kPerBlock - 1) * static_cast<double>(kReplyDelay);
    unsigned long long fixedTicks = 0;
    unsigned long long eventTicks = 0;
    const double fixed = download(fixedStep, fixedTicks);
    const double events = download(eventDrivenStep, eventTicks);

    // Idle on the log page: what a minute of nothing draws.
    director->advance(5.0f);
    const std::size_t frames0 = backend.frameCount();
    double idle = 0;
    unsigned long long idleTicks = director->getFrameCount();
    while (idle < 60) {
        const double dt = eventDrivenStep();
        director->tick(static_cast<float>(dt));
        idle += dt;
    }
    idleTicks = director->getFrameCount() - idleTicks;

    std::printf("download of %d records, reply delay %.0f ms: floor %.3f s\n", kRecords,
                kReplyDelay * 1000.0, floor);
    std::printf("  fixed 1/30 s frames     %.3f s  (%.3f x floor, %llu ticks)\n", fixed,
                fixed / floor, fixedTicks);
    std::printf("  sleeping window loop    %.3f s  (%.3f x floor, %llu ticks)\n", events,
                events / floor, eventTicks);
    std::printf("idle 60 s on the log page: %zu frames drawn, %llu ticks\n",
                backend.frameCount() - frames0, idleTicks);

    director->setRenderer({});
    radio.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return fixed > 0 && events > 0 ? 0 : 1;
}
