#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "engine/ref.h"
#include "engine/types.h"

namespace engine {

class Node;
class Widget;

// One finger on the screen. Locations are in world (design) units.
class Touch {
  public:
    Touch(int id, const Vec2& location)
        : id_(id), start_(location), previous_(location), location_(location) {}
    int getId() const { return id_; }
    const Vec2& getLocation() const { return location_; }
    const Vec2& getPreviousLocation() const { return previous_; }
    const Vec2& getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    void moveTo(const Vec2& location) {
        previous_ = location_;
        location_ = location;
    }

  private:
    int id_;
    Vec2 start_;
    Vec2 previous_;
    Vec2 location_;
};

// A one-by-one touch listener. A listener that returns true from
// `onTouchBegan` claims that touch and hears its moves and its end; a
// claiming listener that swallows keeps the touch from every listener behind
// it. The Touch passed to the callbacks lives for the call only.
class TouchListener : public Ref {
  public:
    static TouchListener* create();
    bool init() { return true; }

    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved;
    std::function<void(Touch*)> onTouchEnded;
    std::function<void(Touch*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }
    // The node the listener is attached to; null once removed.
    Node* getNode() const { return node_; }

    TouchListener() = default;

  private:
    friend class TouchDispatcher;
    friend class NodeUiData;
    bool swallow_ = false;
    Node* node_ = nullptr;
};

// Delivers touches to the listeners attached to nodes of the running scene,
// front to back in drawing order (the node drawn last is asked first). Only
// listeners of nodes that are running and visible with all their ancestors
// are asked to claim a touch.
class TouchDispatcher {
  public:
    static TouchDispatcher* getInstance();

    // Attaches `listener` to `node` (moving it from any node it was on). The
    // node keeps it until it is removed or the node is destroyed. Listeners
    // on one node are asked in the order they were attached.
    void addListener(TouchListener* listener, Node* node);
    void removeListener(TouchListener* listener);
    void removeAllListenersFromNode(Node* node);

    // Input from the host, in world (design) units; `id` tells fingers apart.
    // A began for an id still down first cancels the old touch.
    void touchBegan(int id, const Vec2& location);
    void touchMoved(int id, const Vec2& location);
    void touchEnded(int id, const Vec2& location);
    void touchCancelled(int id);

    // Test helpers. `tapAt` begins and ends one touch at a point.
    // `clickWidget` taps the centre of the widget through the normal
    // dispatch (so covers, swallowing and states apply) and tells whether
    // that widget clicked.
    void tapAt(const Vec2& location);
    bool clickWidget(Widget* widget);
    // Where the last touch lifted (a tap's place), so feedback can keep
    // clear of the control it came from; none before the first.
    const std::optional<Vec2>& getLastTouchEnd() const { return lastTouchEnd_; }

  private:
    TouchDispatcher() = default;
    struct ActiveTouch {
        Touch touch;
        std::vector<RefPtr<TouchListener>> claimants;
    };
    std::map<int, ActiveTouch> touches_;
    int nextHelperId_ = 1 << 20;
    std::optional<Vec2> lastTouchEnd_;

    static bool deliverable(const TouchListener* listener);
    void deliver(int id, const Vec2* location, bool ended, bool cancelled);
};

}  // namespace engine
