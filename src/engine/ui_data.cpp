/*
 * Creates a node's UI data on first request and hands it to the node; destroying it clears the
 * node pointer of listeners that may outlive it.
 */
#include "engine/ui_data.h"

#include "engine/node.h"

namespace engine {

NodeUiData* NodeUiData::find(const Node* node) {
    return node ? node->getUiData() : nullptr;
}

NodeUiData* NodeUiData::obtain(Node* node) {
    if (NodeUiData* data = find(node)) {
        return data;
    }
    auto* data = new NodeUiData();
    node->setUiData(data);
    data->release();  // the node holds it now
    return data;
}

NodeUiData::~NodeUiData() {
    for (const RefPtr<TouchListener>& listener : touchListeners) {
        listener->node_ = nullptr;
    }
}

}  // namespace engine
