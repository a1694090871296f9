#pragma once

#include "engine/node.h"

namespace engine {

// The root of a running tree. Its content size is the window size.
class Scene : public Node {
  public:
    static Scene* create();
    bool init() override;
};

// A full-window container for a page.
class Layer : public Node {
  public:
    static Layer* create();
    bool init() override;
};

}  // namespace engine
