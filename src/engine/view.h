#pragma once

#include <string>
#include <utility>

#include "engine/ref.h"
#include "engine/types.h"

namespace engine {

// What the app asks of the drawing surface before it exists. A host that
// makes a GL surface reads them; others keep them for the record.
struct SurfaceAttributes {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
    int multisamplingCount = 0;
    friend bool operator==(const SurfaceAttributes&, const SurfaceAttributes&) = default;
};

// The engine's view of its surface: a named rectangle with a zoom factor.
// A host with a window gives the director its own view (its window) before
// the app launches; an app that finds none makes a plain one, which sizes
// nothing: only a host's window has a frame.
class View : public Ref {
  public:
    static View* create(const std::string& name, const Rect& rect, float zoom);
    bool init() { return true; }

    const std::string& getName() const { return name_; }
    const Rect& getRect() const { return rect_; }
    float getZoom() const { return zoom_; }
    // A window the host shows (its frame size is the director's).
    virtual bool isWindow() const { return false; }

    View(std::string name, const Rect& rect, float zoom)
        : name_(std::move(name)), rect_(rect), zoom_(zoom) {}

  private:
    std::string name_;
    Rect rect_;
    float zoom_ = 1;
};

}  // namespace engine
