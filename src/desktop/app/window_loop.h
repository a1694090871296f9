#pragma once

#include <SDL2/SDL.h>

namespace desktop {

class DesktopSession;
class SdlHost;

// The desktop's frame loop around a session: the window's events (its own
// minimise and restore, the session keys, the rest to the host as touches,
// wheel and typing), then one frame of the session.
class WindowLoop {
  public:
    WindowLoop(SdlHost& host, DesktopSession& session) : host_(host), session_(session) {}

    // One event; false when it asks to quit.
    bool handle(const SDL_Event& event);
    // Every pending event; false once one asked to quit.
    bool pollEvents();
    // One frame of `dt` seconds.
    void step(float dt);
    // Events and frames in real time until the window closes. Between
    // frames the loop sleeps until an event comes or the next frame is due:
    // at the frame interval while something changes on screen, else when the
    // next timer or link event is due.
    void run();
    // Seconds from the last frame to the next one, input aside.
    static double secondsToNextFrame();
    // The longest sleep without input: what no timer asks for still runs.
    static constexpr double kLongestSleep = 1.0;

  private:
    SdlHost& host_;
    DesktopSession& session_;
};

}  // namespace desktop
