#pragma once

#include "engine/layout/json_values.h"

namespace engine {

class Node;

// Makes the nodes of one custom class named in layout files. The loader
// finds it under "<LayoutName>Reader" and asks it for a node; the loader then
// applies the layout's properties and children to what it gets back.
class NodeReader {
  public:
    virtual ~NodeReader() = default;
    // A new node whose `init()` has succeeded, autoreleased; null when
    // `init()` failed (the instance is destroyed).
    virtual Node* createNode() = 0;
    // Keys of the class's own, read from the node's description after the
    // keys of every node and of its built-in base class were applied (and
    // before its children are built).
    virtual void readProperties(Node* /*node*/, const layout_json::Json& /*description*/) {}
};

}  // namespace engine
