#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "desktop/sdl/sdl_backend.h"
#include "desktop/sdl/sdl_fonts.h"
#include "engine/types.h"

namespace desktop {

struct HostOptions {
    // Window size in screen points (a phone-like shape); offscreen, the
    // frame's size in pixels.
    engine::Size size{450, 800};
    // No window: draw into a surface with SDL's software renderer, for
    // screenshots on a machine without a display.
    bool offscreen = false;
    std::string title = "Vantrel";
};

// The engine's host on SDL2: it owns the window (or the offscreen surface)
// and the renderer, gives the director its frame size and view, draws the
// running scene at every tick through SdlBackend, and turns input into
// engine input: the mouse is one finger (leaving the window cancels it),
// the wheel scrolls the scroll view under the pointer, typing goes to the
// edit box being edited (Return is Done). Fonts become the engine's text
// measurer while the host is open.
class SdlHost {
  public:
    SdlHost();
    ~SdlHost();
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // False (with the reason on stderr) when SDL, the window, the renderer
    // or the default font cannot be had.
    bool open(const HostOptions& options);
    void close();
    bool isOpen() const { return renderer_ != nullptr; }

    void handleEvent(const SDL_Event& event);

    // Draws the running scene once (what every tick does) and shows it.
    void render();
    // Draws the running scene and writes the frame to a PNG file.
    [[nodiscard]] bool saveScreenshot(const std::string& path);
    // The frame's pixels now, in RGBA; null on failure. The caller frees it.
    SDL_Surface* readFrame();

    // A brief flash of the window (the desktop's stand-in for a phone's
    // short vibration); nothing offscreen.
    void flash();

    // The frame in pixels (the window's drawable size, high-DPI included).
    engine::Size frameSize() const;
    SdlFonts* fonts() { return fonts_.get(); }

  private:
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // offscreen target
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlFonts> fonts_;
    std::unique_ptr<SdlBackend> backend_;
    bool sdlStarted_ = false;
    bool imageStarted_ = false;
    bool mouseDown_ = false;

    void drawScene();
    void updateFrameSize();
    engine::Vec2 pointToDesign(int x, int y) const;
    void scrollAt(const engine::Vec2& point, float notches);
};

}  // namespace desktop
