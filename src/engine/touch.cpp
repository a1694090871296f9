/*
 * Routes touches from the host to listeners attached to nodes. A began walks the drawn nodes from
 * last to first, asks each eligible listener to claim the touch, and stores the claimants under
 * the touch id. Moves, ends and cancels go through `deliver`, which reaches those claimants alone,
 * whatever node is under the finger by then. A node's UI data holds the listener and the listener
 * points back to the node; a null `node_` marks it as detached and stops delivery.
 */
#include "engine/touch.h"

#include <algorithm>

#include "engine/director.h"
#include "engine/draw_order.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/ui_data.h"
#include "engine/widgets/widget.h"

namespace engine {

namespace {

// Runs a copy of the callback: it may replace itself while it runs.
template <class Callback, class... Args>
auto callCopy(const Callback& callback, Args&&... args) {
    Callback copy = callback;
    return copy(static_cast<Args&&>(args)...);
}

}  // namespace

TouchListener* TouchListener::create() {
    return createAutoreleased<TouchListener>();
}

TouchDispatcher* TouchDispatcher::getInstance() {
    static TouchDispatcher* instance = new TouchDispatcher();
    return instance;
}

void TouchDispatcher::addListener(TouchListener* listener, Node* node) {
    if (!listener || !node) {
        return;
    }
    // Moving a listener drops the old node's reference, which may be the last one; this one keeps
    // it alive until the new node holds it.
    RefPtr<TouchListener> keep(listener);
    if (listener->node_ == node) {
        return;
    }
    removeListener(listener);
    NodeUiData::obtain(node)->touchListeners.emplace_back(listener);
    listener->node_ = node;
}

void TouchDispatcher::removeListener(TouchListener* listener) {
    if (!listener || !listener->node_) {
        return;
    }
    Node* node = listener->node_;
    listener->node_ = nullptr;
    if (NodeUiData* data = NodeUiData::find(node)) {
        // Erasing may drop the last reference; `listener` is not used after.
        std::erase_if(data->touchListeners, [listener](const RefPtr<TouchListener>& entry) {
            return entry.get() == listener;
        });
    }
}

void TouchDispatcher::removeAllListenersFromNode(Node* node) {
    NodeUiData* data = NodeUiData::find(node);
    if (!data) {
        return;
    }
    std::vector<RefPtr<TouchListener>> removed;
    removed.swap(data->touchListeners);
    for (const RefPtr<TouchListener>& listener : removed) {
        listener->node_ = nullptr;
    }
}

bool TouchDispatcher::deliverable(const TouchListener* listener) {
    return listener->node_ != nullptr;
}

void TouchDispatcher::touchBegan(int id, const Vec2& location) {
    if (touches_.count(id) != 0) {
        touchCancelled(id);
    }
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) {
        return;
    }
    // Every candidate is held for the whole dispatch: a handler may remove
    // nodes, listeners or the scene itself.
    std::vector<RefPtr<TouchListener>> candidates;
    const std::vector<Node*> nodes = visibleNodesInDrawingOrder(scene);
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (const NodeUiData* data = NodeUiData::find(*it)) {
            candidates.insert(candidates.end(), data->touchListeners.begin(),
                              data->touchListeners.end());
        }
    }

    ActiveTouch active{Touch(id, location), {}};
    for (const RefPtr<TouchListener>& listener : candidates) {
        // A handler earlier in this loop may have detached this listener, since the candidates
        // were gathered before any handler ran.
        if (!deliverable(listener.get())) {
            continue;
        }
        RefPtr<Node> keepNode(listener->node_);
        if (!keepNode->isRunning() || !keepNode->isVisibleInTree() || !listener->onTouchBegan) {
            continue;
        }
        // Each handler gets its own copy, so nothing it does to the Touch reaches the next
        // listener or the stored touch.
        Touch touch = active.touch;
        if (!callCopy(listener->onTouchBegan, &touch)) {
            continue;
        }
        active.claimants.push_back(listener);
        if (listener->swallow_) {
            break;
        }
    }
    // A touch nobody claimed is not stored, so `deliver` finds no entry for its later moves and
    // end.
    if (!active.claimants.empty()) {
        touches_.insert_or_assign(id, std::move(active));
    }
}

void TouchDispatcher::touchMoved(int id, const Vec2& location) {
    deliver(id, &location, false, false);
}

void TouchDispatcher::touchEnded(int id, const Vec2& location) {
    lastTouchEnd_ = location;
    deliver(id, &location, true, false);
}

void TouchDispatcher::touchCancelled(int id) {
    deliver(id, nullptr, true, true);
}

void TouchDispatcher::deliver(int id, const Vec2* location, bool ended, bool cancelled) {
    auto found = touches_.find(id);
    if (found == touches_.end()) {
        return;
    }
    if (location) {
        // Moves the stored touch and not only the copy below, so the next delta starts here: x
        // going 10, 15, 18 gives deltas of 5, then 3.
        found->second.touch.moveTo(*location);
    }
    // Work on a copy: a handler may start or end touches.
    ActiveTouch active = found->second;
    // Erased before the callbacks run, so a handler that begins a touch with the same id starts a
    // new entry instead of cancelling this one.
    if (ended) {
        touches_.erase(found);
    }
    for (const RefPtr<TouchListener>& listener : active.claimants) {
        if (!deliverable(listener.get())) {
            continue;
        }
        RefPtr<Node> keepNode(listener->node_);
        Touch touch = active.touch;
        const auto& callback = cancelled ? listener->onTouchCancelled
                               : ended   ? listener->onTouchEnded
                                         : listener->onTouchMoved;
        if (callback) {
            callCopy(callback, &touch);
        }
    }
}

void TouchDispatcher::tapAt(const Vec2& location) {
    // Helper ids count up from 1 << 20 (1048576), which keeps them apart from host ids below that.
    const int id = nextHelperId_++;
    touchBegan(id, location);
    touchEnded(id, location);
}

bool TouchDispatcher::clickWidget(Widget* widget) {
    if (!widget) {
        return false;
    }
    RefPtr<Widget> keep(widget);
    const Size& size = widget->getContentSize();
    // The result comes from comparing the click count before and after the tap, so a tap that
    // something else swallowed gives false.
    const std::uint64_t before = widget->clickCount_;
    tapAt(widget->convertToWorldSpace(Vec2{size.width / 2, size.height / 2}));
    return widget->clickCount_ != before;
}

}  // namespace engine
