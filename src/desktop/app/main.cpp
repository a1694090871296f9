// The desktop app: Vantrel in a window, the simulated scanners in place of
// the radio. The platform's side of start-up, the frame loop and the
// window's lifecycle; the app itself is the phone's code unchanged.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/app/desktop_only.h"
#include "desktop/app/desktop_session.h"
#include "desktop/app/session_keys.h"
#include "desktop/app/tour.h"
#include "desktop/sdl/sdl_host.h"
#include "engine/director.h"
#include "engine/widgets/edit_box.h"

namespace {

constexpr engine::Size kDefaultWindow{450, 800};

bool sessionKeyOf(SDL_Keycode code, desktop::SessionKey& key) {
    static const std::pair<SDL_Keycode, desktop::SessionKey> kKeys[] = {
        {SDLK_F1, desktop::SessionKey::Help},        {SDLK_F2, desktop::SessionKey::ReadTag},
        {SDLK_F3, desktop::SessionKey::LowBattery},  {SDLK_F4, desktop::SessionKey::MemoryFull},
        {SDLK_F5, desktop::SessionKey::DropLink},    {SDLK_F6, desktop::SessionKey::Power},
        {SDLK_F7, desktop::SessionKey::NextScanner}, {SDLK_F8, desktop::SessionKey::Background},
    };
    for (const auto& [sdl, session] : kKeys) {
        if (sdl == code) {
            key = session;
            return true;
        }
    }
    return false;
}

// What the window's own events mean to the session; false when the host
// should see the event instead.
bool handleSessionEvent(const SDL_Event& event, desktop::DesktopSession& session) {
    if (event.type == SDL_WINDOWEVENT) {
        if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            session.enterBackground();
            return true;
        }
        if (event.window.event == SDL_WINDOWEVENT_RESTORED) {
            session.enterForeground();
        }
        return false;
    }
    desktop::SessionKey key{};
    if (event.type == SDL_KEYDOWN && event.key.repeat == 0 &&
        sessionKeyOf(event.key.keysym.sym, key)) {
        session.press(key);
        return true;
    }
    return false;
}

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
        std::fprintf(stderr, "\n%s\n",
                     none ? "No display is reachable (neither DISPLAY nor WAYLAND_DISPLAY is set), "
                            "so the Vantrel window cannot open."
                          : "The Vantrel window cannot open (the reason is above): the display "
                            "may be unreachable.");
        std::fprintf(stderr,
                     "Without a display the app can still walk every page and dialog and write "
                     "a screenshot of each:\n  vantrel --screenshots /tmp/vantrel-tour\n");
        return 1;
    }
    desktop::DesktopSession::Settings settings;
    settings.options = options;
    settings.framePixels = host.frameSize();
    settings.resourcePaths = desktop::resourceDirectories();
    desktop::DesktopSession session(settings);
    if (!session.start())
        return 1;
    std::printf(
        "Vantrel is running; its settings and tag log are in %s\n"
        "First open the scanner tab (leftmost): the simulated scanners appear within a second.\n"
        "Click a scanner's connect button; its tags then arrive on the log tab every few seconds.\n"
        "Keys (F1 shows them in the window):\n%s",
        session.dataDirectory().c_str(), desktop::sessionKeysText().c_str());
    std::fflush(stdout);

    engine::Director* director = engine::Director::getInstance();
    const auto frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    bool open = true;
    while (open) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) {
                open = false;
                break;
            }
            if (!handleSessionEvent(event, session))
                host.handleEvent(event);
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        // A stall (a debugger, a suspended laptop) counts as one long frame.
        const double elapsed = std::min(static_cast<double>(now - last) / frequency, 0.25);
        last = now;
        session.frame(static_cast<float>(elapsed));
        const double interval = director->getAnimationInterval();
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
        if (spent < interval)
            SDL_Delay(static_cast<Uint32>((interval - spent) * 1000.0));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const desktop::ParseResult parsed = desktop::parseCommandLine(args);
    if (!parsed.ok) {
        std::fprintf(stderr, "vantrel: %s\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::printf("%s", desktop::usageText("vantrel", desktop::sessionKeysText()).c_str());
        return 0;
    }
    if (!parsed.options.screenshotDir.empty())
        return desktop::runTour(parsed.options, desktop::resourceDirectories()) ? 0 : 1;
    return runWindow(parsed.options);
}
