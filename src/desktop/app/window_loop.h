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
    // Events and frames in real time until the window closes.
    void run();

  private:
    SdlHost& host_;
    DesktopSession& session_;
};

}  // namespace desktop
