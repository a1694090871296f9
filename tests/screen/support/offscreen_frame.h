/*
 * Gives a test a really rendered picture to read back pixel by pixel. The test calls open(), adds
 * its nodes to scene(), then pairs each capture() with at() or count(), which read the latest
 * captured surface. The engine's Director is shared by the whole process, so close(), which the
 * destructor also runs, clears its scene and resets its sizes for the next user.
 */
#pragma once

#include <SDL2/SDL.h>

#include <functional>

#include "desktop/sdl/sdl_host.h"
#include "engine/director.h"
#include "engine/scene.h"
#include "engine/types.h"

namespace screen_test {

// An offscreen frame 720 wide, one pixel per design unit, drawing a scene of
// its own with the real SDL2 backend, fonts and pictures.
class OffscreenFrame {
  public:
    OffscreenFrame() = default;
    OffscreenFrame(const OffscreenFrame&) = delete;
    OffscreenFrame& operator=(const OffscreenFrame&) = delete;
    ~OffscreenFrame() { close(); }

    bool open(float height) {
        height_ = static_cast<int>(height);
        desktop::HostOptions options;
        options.offscreen = true;
        options.size = engine::Size{720, height};
        if (!host_.open(options)) {
            return false;
        }
        engine::Director::getInstance()->setDesignResolutionSize(engine::Size{720, height});
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        return true;
    }
    void close() {
        if (frame_) {
            SDL_FreeSurface(frame_);
            frame_ = nullptr;
        }
        // A second close(), such as the destructor's after an explicit one, stops here and leaves
        // the shared Director alone.
        if (!host_.isOpen()) {
            return;
        }
        // The scene is taken down and a tick run while the host is still open; the sizes are reset
        // only afterwards.
        engine::Director::getInstance()->runWithScene(nullptr);
        engine::Director::getInstance()->tick(0);
        host_.close();
        engine::Director::getInstance()->setDesignResolutionSize(engine::Size{});
        engine::Director::getInstance()->setFrameSize(engine::Size{720, 1280});
    }
    engine::Scene* scene() const { return scene_; }

    bool capture() {
        if (frame_) {
            SDL_FreeSurface(frame_);
        }
        host_.render();
        frame_ = host_.readFrame();
        return frame_ != nullptr;
    }
    // The pixel at a design point (y up).
    SDL_Color at(int x, int y) const {
        // Surface rows run downward: with height 1280, y 0 is row 1279 and y 1279 is row 0. Needs
        // a successful capture() and a point inside the frame.
        const int row = height_ - 1 - y;
        const auto* pixel = static_cast<const Uint8*>(frame_->pixels) + row * frame_->pitch + x * 4;
        return SDL_Color{pixel[0], pixel[1], pixel[2], pixel[3]};
    }
    // Pixels in `rect` (design units) for which `test` holds.
    int count(const engine::Rect& rect, const std::function<bool(SDL_Color)>& test) const {
        int found = 0;
        // The far edges are left out: x from 58 with width 64 covers 58 to 121.
        for (int y = static_cast<int>(rect.origin.y);
             y < static_cast<int>(rect.origin.y + rect.size.height); ++y) {
            for (int x = static_cast<int>(rect.origin.x);
                 x < static_cast<int>(rect.origin.x + rect.size.width); ++x) {
                found += test(at(x, y)) ? 1 : 0;
            }
        }
        return found;
    }

  private:
    desktop::SdlHost host_;
    engine::Scene* scene_ = nullptr;
    SDL_Surface* frame_ = nullptr;
    int height_ = 1280;
};

}  // namespace screen_test
