#pragma once

#include <optional>
#include <vector>

#include "engine/layout/layout_rule.h"
#include "engine/ref.h"
#include "engine/touch.h"

namespace engine {

class Node;

// What the UI layer keeps per node: its touch listeners and its layout rule.
// It lives in the node's UI data slot, so it goes when the node goes.
class NodeUiData : public Ref {
  public:
    // The node's data, or null when it has none.
    static NodeUiData* find(const Node* node);
    // The node's data, created on first use.
    static NodeUiData* obtain(Node* node);

    NodeUiData() = default;
    // Detaches the listeners, so that a touch in progress stops reaching them.
    ~NodeUiData() override;
    NodeUiData(const NodeUiData&) = delete;
    NodeUiData& operator=(const NodeUiData&) = delete;

    std::vector<RefPtr<TouchListener>> touchListeners;
    std::optional<LayoutRule> layoutRule;
};

}  // namespace engine
