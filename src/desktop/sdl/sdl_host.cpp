/*
 * Runs the engine in an SDL window or on an offscreen surface. Opening creates the renderer, fonts
 * and backend in that order and hooks them into the engine; closing unhooks them first and then
 * takes them down against their dependencies. SDL events become touches, scrolling, typing and
 * resizes on the engine's side. When the director asks for a frame, the running scene is drawn
 * through the backend and presented, while a screenshot reads the pixels between those two steps.
 */
#include "desktop/sdl/sdl_host.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <vector>

#include "desktop/sdl/desktop_platform.h"
#include "engine/application.h"
#include "engine/director.h"
#include "engine/draw_order.h"
#include "engine/log/log.h"
#include "engine/redraw.h"
#include "engine/render/draw_walk.h"
#include "engine/render/view_transform.h"
#include "engine/scene.h"
#include "engine/touch.h"
#include "engine/view.h"
#include "engine/widgets/edit_box.h"
#include "engine/widgets/scroll_view.h"

namespace desktop {

namespace {

// The mouse is this finger.
constexpr int kMouseTouch = 0;
// Design units a wheel notch scrolls.
constexpr float kWheelStep = 80;

// The window as the engine's view.
class WindowView : public engine::View {
  public:
    WindowView(const std::string& name, const engine::Rect& rect) : View(name, rect, 1.0f) {}
    // close uses this to tell a window's view from another one the director may hold.
    bool isWindow() const override { return true; }
};

// Call it straight after the SDL call that failed, since SDL keeps only the latest error.
void fail(const char* what) {
    engine::log::error("%s: %s", what, SDL_GetError());
}

}  // namespace

SdlHost::SdlHost() = default;

SdlHost::~SdlHost() {
    close();
}

// Closes first, so an open host can be opened again with other options. Later failures also go
// through close, which undoes however much was started.
bool SdlHost::open(const HostOptions& options) {
    close();
    // Offscreen drawing leaves video out, so it needs no display.
    const Uint32 subsystems =
        options.offscreen ? SDL_INIT_EVENTS : SDL_INIT_VIDEO | SDL_INIT_EVENTS;
    if (SDL_Init(subsystems) != 0) {
        fail("cannot start SDL");
        return false;
    }
    sdlStarted_ = true;
    // Missing PNG support does not stop the opening; the flag only records whether IMG_Quit is
    // due.
    imageStarted_ = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");

    // A size below 1 is raised to 1, because fractions are cut off: 0.5 would become 0.
    const int width = std::max(1, static_cast<int>(options.size.width));
    const int height = std::max(1, static_cast<int>(options.size.height));
    if (options.offscreen) {
        // The software renderer draws straight into this surface, so the surface has to outlive
        // it.
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    } else {
        const engine::SurfaceAttributes& a =
            engine::Director::getInstance()->getSurfaceAttributes();
        // These have to be set before the window is created, as SDL reads them at that point.
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.redBits);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.greenBits);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blueBits);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alphaBits);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depthBits);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencilBits);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a.multisamplingCount > 0 ? 1 : 0);
        window_ =
            SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) {
            fail("cannot open a window");
            close();
            return false;
        }
        // A renderer synced to the display is tried first, with the software one as the fallback.
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_) {
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        }
        // Typing reaches an edit box only while one is being edited.
        SDL_StopTextInput();
    }
    if (!renderer_) {
        fail("cannot create a renderer");
        close();
        return false;
    }

    fonts_ = std::make_unique<SdlFonts>(findFontFiles());
    if (!fonts_->isUsable()) {
        engine::log::error("no usable font (is fonts-dejavu-core installed?)");
        close();
        return false;
    }
    // The backend keeps the renderer and a reference to the fonts, so both must exist before it.
    backend_ = std::make_unique<SdlBackend>(renderer_, *fonts_);
    // The engine gets a plain pointer while the host keeps ownership; close withdraws it before
    // the fonts are destroyed.
    engine::setTextMeasurer(fonts_.get());

    engine::Director* director = engine::Director::getInstance();
    // Reads the renderer's output size, so it can run only once the renderer exists.
    updateFrameSize();
    if (window_) {
        auto* view = new WindowView(
            options.title, engine::Rect{{0, 0}, {options.size.width, options.size.height}});
        director->setView(view);
        // Gives up the reference that came with new, leaving the view to the director.
        view->release();
    }
    // This function and the editing hook capture the host itself, so both must be removed before
    // it goes away; close does that.
    director->setRenderer([this](engine::Scene* /*scene*/) { render(); });
    engine::EditBox::setEditingHook([this](engine::EditBox* /*box*/, bool editing) {
        if (window_) {
            editing ? SDL_StartTextInput() : SDL_StopTextInput();
        }
    });
    return true;
}

// Can be called at any stage and more than once, because every step checks what exists and resets
// it.
void SdlHost::close() {
    engine::Director* director = engine::Director::getInstance();
    // The hooks are set only after a renderer exists, so this test covers every case in which they
    // might be in place.
    if (renderer_) {
        director->setRenderer(nullptr);
        engine::EditBox::setEditingHook(nullptr);
        // A view that is not a window was not set by this host and is left alone.
        if (director->getView() && director->getView()->isWindow()) {
            director->setView(nullptr);
        }
    }
    if (fonts_) {
        engine::setTextMeasurer(nullptr);
    }
    // The backend destroys its textures, which needs the renderer, so it goes first.
    backend_.reset();
    if (renderer_) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    // The fonts go after the backend that refers to them, and while SDL is still running.
    fonts_.reset();
    // The surface and the window are what the renderer draws on, so they are released only after
    // it.
    if (surface_) {
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (imageStarted_) {
        IMG_Quit();
        imageStarted_ = false;
    }
    if (sdlStarted_) {
        SDL_Quit();
        sdlStarted_ = false;
    }
    // A press cut short by closing must not carry over to the next open.
    mouseDown_ = false;
}

// In drawable pixels, not window points. The size is zero without a renderer, which callers use as
// the sign that there is nothing to draw on.
engine::Size SdlHost::frameSize() const {
    int w = 0;
    int h = 0;
    if (renderer_ && SDL_GetRendererOutputSize(renderer_, &w, &h) == 0) {
        return engine::Size{static_cast<float>(w), static_cast<float>(h)};
    }
    return engine::Size{};
}

void SdlHost::updateFrameSize() {
    const engine::Size frame = frameSize();
    // An empty size is not passed on, so the director keeps its last one.
    if (frame.width > 0 && frame.height > 0) {
        engine::Director::getInstance()->setFrameSize(frame);
    }
}

engine::Vec2 SdlHost::pointToDesign(int x, int y) const {
    // Window points to drawable pixels (they differ on a high-DPI screen).
    float px = static_cast<float>(x);
    float py = static_cast<float>(y);
    // With a window 800 points wide and 1600 pixels of output, x 100 becomes 200. Offscreen there
    // is no window, and the point is taken as pixels already.
    if (window_) {
        int ww = 0;
        int wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        const engine::Size frame = frameSize();
        if (ww > 0 && wh > 0) {
            px *= frame.width / static_cast<float>(ww);
            py *= frame.height / static_cast<float>(wh);
        }
    }
    return engine::ViewTransform::current().toDesign(engine::Vec2{px, py});
}

// Nodes come in drawing order and are searched from the end, so the view drawn on top gets the
// wheel. Only one view scrolls; a disabled one is passed over in favour of what lies below it. Two
// notches up scroll by -160.
void SdlHost::scrollAt(const engine::Vec2& point, float notches) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) {
        return;
    }
    const std::vector<engine::Node*> nodes = engine::visibleNodesInDrawingOrder(scene);
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        auto* view = dynamic_cast<engine::ScrollView*>(*it);
        if (view && view->isEnabled() && view->hitTest(point)) {
            // Wheel up shows what is above: the content moves down.
            view->scrollBy(-notches * kWheelStep);
            return;
        }
    }
}

void SdlHost::handleEvent(const SDL_Event& event) {
    engine::TouchDispatcher* touches = engine::TouchDispatcher::getInstance();
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) {
                // Remembers that a touch is open, so moves without the button pressed are not
                // reported.
                mouseDown_ = true;
                touches->touchBegan(kMouseTouch, pointToDesign(event.button.x, event.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (mouseDown_) {
                touches->touchMoved(kMouseTouch, pointToDesign(event.motion.x, event.motion.y));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            // A release counts only if its press is still open. After a cancelled touch, the later
            // release is ignored.
            if (event.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                mouseDown_ = false;
                touches->touchEnded(kMouseTouch, pointToDesign(event.button.x, event.button.y));
            }
            break;
        case SDL_MOUSEWHEEL: {
            int x = 0;
            int y = 0;
            // The pointer's place is asked for separately and then converted like any other mouse
            // position.
            SDL_GetMouseState(&x, &y);
            // The precise value can be a fraction of a notch. A flipped direction means the system
            // has reversed the sign, so it is turned back.
            const float notches = event.wheel.preciseY;
            scrollAt(pointToDesign(x, y),
                     event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -notches : notches);
            break;
        }
        case SDL_WINDOWEVENT:
            // Once the pointer has left, the release may not arrive, so the touch is cancelled
            // instead of ended.
            if (event.window.event == SDL_WINDOWEVENT_LEAVE && mouseDown_) {
                mouseDown_ = false;
                touches->touchCancelled(kMouseTouch);
            } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                updateFrameSize();
            } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                // The window's pixels were lost (uncovered, restored): draw anew.
                engine::markSceneDirty();
            }
            break;
        case SDL_TEXTINPUT:
            // Text arrives already composed by the system, so letters come through here and not
            // through the key events below.
            if (engine::EditBox* box = engine::EditBox::getEditingBox()) {
                box->typeText(event.text.text);
            }
            break;
        case SDL_KEYDOWN:
            // Only the editing keys that produce no text are handled, and only while a box is
            // being edited.
            if (engine::EditBox* box = engine::EditBox::getEditingBox()) {
                const SDL_Keycode key = event.key.keysym.sym;
                if (key == SDLK_BACKSPACE) {
                    box->deleteBackward();
                } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
                    box->pressReturn();
                }
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            if (engine::Application* app = engine::Application::getInstance()) {
                app->onEnterBackground();
            }
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            if (engine::Application* app = engine::Application::getInstance()) {
                app->onEnterForeground();
            }
            break;
        default:
            break;
    }
}

// Draws without presenting, so the caller can read the pixels first. With no running scene the
// frame is still cleared.
void SdlHost::drawScene() {
    if (!backend_) {
        return;
    }
    backend_->beginFrame(engine::ViewTransform::current());
    if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene()) {
        engine::drawTree(scene, *backend_);
    }
    backend_->endFrame();
}

// The director calls this through the hook set in open.
void SdlHost::render() {
    drawScene();
    if (renderer_) {
        SDL_RenderPresent(renderer_);
    }
}

// The caller frees the surface. Null means there was no renderer, an empty frame or a failed read;
// a missing renderer shows up as a zero size.
SDL_Surface* SdlHost::readFrame() {
    const engine::Size frame = frameSize();
    const int w = static_cast<int>(frame.width);
    const int h = static_cast<int>(frame.height);
    if (w <= 0 || h <= 0) {
        return nullptr;
    }
    SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    // The pixel format has to match that of the surface, since SDL writes straight into its
    // memory.
    if (pixels && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels->pixels,
                                       pixels->pitch) != 0) {
        fail("cannot read the frame");
        SDL_FreeSurface(pixels);
        pixels = nullptr;
    }
    return pixels;
}

// Draws a fresh frame, so the picture shows the scene as it is now and not the last one presented.
bool SdlHost::saveScreenshot(const std::string& path) {
    if (!renderer_) {
        return false;
    }
    // Read before presenting: a window's back buffer is undefined after it.
    drawScene();
    SDL_Surface* pixels = readFrame();
    bool saved = pixels && IMG_SavePNG(pixels, path.c_str()) == 0;
    if (pixels && !saved) {
        engine::log::error("cannot write %s: %s", path.c_str(), IMG_GetError());
    }
    // SDL accepts null here, so a failed read needs no test of its own.
    SDL_FreeSurface(pixels);
    // Presented even when saving failed, so the frame just drawn reaches the window.
    SDL_RenderPresent(renderer_);
    return saved;
}

// Does nothing offscreen, where there is no window to draw attention to.
void SdlHost::flash() {
    if (window_ != nullptr) {
        SDL_FlashWindow(window_, SDL_FLASH_BRIEFLY);
    }
}

}  // namespace desktop
