// The desktop app: Vantrel in a window, the simulated scanners in place of
// the radio. The platform's side of start-up, the frame loop and the
// window's lifecycle; the app itself is the phone's code unchanged.
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/app/desktop_only.h"
#include "desktop/app/desktop_session.h"
#include "desktop/app/export_command.h"
#include "desktop/app/session_keys.h"
#include "desktop/app/tour.h"
#include "desktop/app/window_loop.h"
#include "desktop/sdl/sdl_host.h"
#include "engine/log/log.h"

namespace {

constexpr engine::Size kDefaultWindow{450, 800};

int runWindow(const desktop::Options& options) {
    desktop::SdlHost host;
    desktop::HostOptions window;
    if (options.width > 0)
        window.size =
            engine::Size{static_cast<float>(options.width), static_cast<float>(options.height)};
    else
        window.size = kDefaultWindow;
    // Without a display SDL falls back to a driver that draws nowhere: the
    // app would run unseen. Unless that driver was asked for, say so.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool opened = host.open(window);
    const char* driver = opened ? SDL_GetCurrentVideoDriver() : nullptr;
    const bool unseen = driver != nullptr && (asked == nullptr || *asked == '\0') &&
                        (std::string(driver) == "offscreen" || std::string(driver) == "dummy");
    if (unseen)
        host.close();
    if (!opened || unseen) {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        const bool none =
            (display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0');
        engine::log::error("%s",
                           none ? "No display is reachable (neither DISPLAY nor WAYLAND_DISPLAY "
                                  "is set), so the Vantrel window cannot open."
                                : "The Vantrel window cannot open (the reason is above): the "
                                  "display may be unreachable.");
        engine::log::info(
            "Without a display the app can still walk every page and dialog and "
            "write a screenshot of each:\n  vantrel --screenshots /tmp/vantrel-tour");
        return 1;
    }
    desktop::DesktopSession::Settings settings;
    settings.options = options;
    settings.framePixels = host.frameSize();
    settings.resourcePaths = desktop::resourceDirectories();
    // The radio's thread wakes the loop with an event of its own (SDL allows
    // pushing from any thread).
    settings.wake = [] {
        SDL_Event event{};
        event.type = SDL_USEREVENT;
        SDL_PushEvent(&event);
    };
    desktop::DesktopSession session(settings);
    if (!session.start())
        return 1;
    std::printf(
        "Vantrel is running; its settings and tag log are in %s\n"
        "%s"
        "Click a scanner's connect button; its tags then arrive on the log tab every few seconds.\n"
        "Keys (F1 shows them in the window):\n%s",
        session.dataDirectory().c_str(),
        options.radio.bluez
            ? "First open the scanner tab (leftmost): scanners appear as BlueZ finds them.\n"
            : "First open the scanner tab (leftmost): the simulated scanners appear within a "
              "second.\n",
        desktop::sessionKeysText().c_str());
    std::fflush(stdout);

    desktop::WindowLoop(host, session).run();
    session.finish();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (desktop::isExportCommand(args))
        return desktop::exportMain(args, stderr);
    const desktop::ParseResult parsed = desktop::parseCommandLine(args);
    if (!parsed.ok) {
        engine::log::error("%s", parsed.error.c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::printf("%s\n%s", desktop::usageText("vantrel", desktop::sessionKeysText()).c_str(),
                    desktop::exportUsageText("vantrel").c_str());
        return 0;
    }
    if (!parsed.options.screenshotDir.empty())
        return desktop::runTour(parsed.options, desktop::resourceDirectories()) ? 0 : 1;
    return runWindow(parsed.options);
}
