#pragma once

#include <optional>

#include "engine/node.h"
#include "engine/redraw.h"

namespace engine {

// The root of a running tree. Its content size is the window size.
class Scene : public Node {
  public:
    static Scene* create();
    bool init() override;
};

// A full-window container for a page. With a background colour it fills
// its rectangle with it before its children draw.
class Layer : public Node {
  public:
    static Layer* create();
    bool init() override;

    void setBackgroundColor(const std::optional<Color4B>& color) {
        assignAndMark(background_, color);
    }
    const std::optional<Color4B>& getBackgroundColor() const { return background_; }
    void draw(const DrawContext& context) const override;

  private:
    std::optional<Color4B> background_;
};

}  // namespace engine
