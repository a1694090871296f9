#pragma once

#include <optional>
#include <string>

#include "engine/layout/json_values.h"
#include "engine/layout/layout_rule.h"

namespace engine {

class Node;

// The built-in classes of layout files; null for any other name.
Node* createBuiltInNode(const std::string& className);
bool isBuiltInClass(const std::string& className);

// The properties every node may carry: name, tag, position, anchor, size,
// rotation, colour, visibility and z-order.
void applyNodeProperties(Node* node, const layout_json::Json& description);
// The properties of widgets and of each built-in class, for whatever the
// node is (a custom class derived from a built-in one gets them too).
void applyClassProperties(Node* node, const layout_json::Json& description);
std::optional<LayoutRule> readLayoutRule(const layout_json::Json& description);

}  // namespace engine
