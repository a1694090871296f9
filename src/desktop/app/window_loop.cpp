#include "desktop/app/window_loop.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "desktop/app/desktop_session.h"
#include "desktop/app/session_keys.h"
#include "desktop/sdl/sdl_host.h"
#include "engine/director.h"
#include "engine/java/inprocess_host.h"
#include "pages/log/alert_signal.h"

namespace desktop {

namespace {

bool sessionKeyOf(SDL_Keycode code, SessionKey& key) {
    static const std::pair<SDL_Keycode, SessionKey> kKeys[] = {
        {SDLK_F1, SessionKey::Help},        {SDLK_F2, SessionKey::ReadTag},
        {SDLK_F3, SessionKey::LowBattery},  {SDLK_F4, SessionKey::MemoryFull},
        {SDLK_F5, SessionKey::DropLink},    {SDLK_F6, SessionKey::Power},
        {SDLK_F7, SessionKey::NextScanner}, {SDLK_F8, SessionKey::Background},
    };
    for (const auto& [sdl, session] : kKeys) {
        if (sdl == code) {
            key = session;
            return true;
        }
    }
    return false;
}

}  // namespace

bool WindowLoop::handle(const SDL_Event& event) {
    if (event.type == SDL_QUIT)
        return false;
    if (event.type == SDL_WINDOWEVENT) {
        if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            session_.enterBackground();
            return true;
        }
        if (event.window.event == SDL_WINDOWEVENT_RESTORED)
            session_.enterForeground();
    }
    if (event.type == SDL_DROPFILE) {
        if (event.drop.file != nullptr) {
            session_.importList(event.drop.file);
            SDL_free(event.drop.file);
        }
        return true;
    }
    SessionKey key{};
    if (event.type == SDL_KEYDOWN && event.key.repeat == 0 &&
        sessionKeyOf(event.key.keysym.sym, key)) {
        session_.press(key);
        return true;
    }
    host_.handleEvent(event);
    return true;
}

bool WindowLoop::pollEvents() {
    SDL_Event event;
    bool open = true;
    while (SDL_PollEvent(&event))
        open = handle(event) && open;
    return open;
}

void WindowLoop::step(float dt) {
    session_.frame(dt);
}

double WindowLoop::secondsToNextFrame() {
    engine::Director* director = engine::Director::getInstance();
    const double interval = director->getAnimationInterval();
    // A stopped loop only keeps the phone's side going, at the frame rate.
    if (!director->isAnimating())
        return interval;
    return director->getIdleWait(kLongestSleep);
}

void WindowLoop::run() {
    // The phone's short alert signal is a flash of the window here.
    engine::java::inprocess::hostClass(alert_signal::kClass)
        .staticMethod(alert_signal::kMethod, alert_signal::kSignature,
                      [this](const std::vector<engine::java::Value>& /*args*/) {
                          host_.flash();
                          return engine::java::Value{};
                      });
    const auto frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    bool open = true;
    while (open) {
        const double since = static_cast<double>(SDL_GetPerformanceCounter() - last) / frequency;
        const double wait = secondsToNextFrame() - since;
        if (wait > 0) {
            // Asleep until an event or the next frame is due; an event is
            // handled at once (a touch reaches the page now) and the wait
            // goes on for what is left of it.
            SDL_Event event;
            const auto ms = static_cast<int>(std::ceil(wait * 1000.0));
            if (SDL_WaitEventTimeout(&event, ms) != 0)
                open = handle(event) && pollEvents();
            continue;
        }
        open = pollEvents();
        const Uint64 now = SDL_GetPerformanceCounter();
        // A stall (a debugger, a suspended laptop) counts as one long frame,
        // no longer than the longest sleep and a bit.
        const double elapsed =
            std::min(static_cast<double>(now - last) / frequency, kLongestSleep + 0.25);
        last = now;
        step(static_cast<float>(elapsed));
    }
    engine::java::inprocess::hostClass(alert_signal::kClass)
        .remove(alert_signal::kMethod, alert_signal::kSignature);
}

}  // namespace desktop
