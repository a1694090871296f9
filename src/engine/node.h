#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/redraw.h"
#include "engine/ref.h"
#include "engine/render/affine.h"
#include "engine/scheduler.h"
#include "engine/types.h"

namespace engine {

class Action;
class NodeUiData;
struct DrawContext;

// A scene-graph node. A parent holds one reference to each child; children
// are kept sorted by local z-order, stable for equal z (order of insertion).
// A node that already has a parent cannot be added again (debug builds
// assert; release builds ignore the call).
// Attaching to a running tree runs `onEnter` down the subtree, detaching runs
// `onExit`; clean-up stops every action, timer and per-frame update of the
// node and all its descendants.
class Node : public Ref {
  public:
    static Node* create();
    virtual bool init();
    ~Node() override;

    // Hierarchy.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // The children the app sees. A node that keeps its content in an inner
    // node (a scroll view) answers these for its content, so finding, walking
    // and removing children work alike through a Node pointer.
    virtual Node* getChildByName(std::string_view name) const;
    // The child of that name when it is a T, else null: layout files name
    // the parts the code works with, but a file may lack one or hold
    // another class there.
    template <class T>
    T* childNamed(std::string_view name) const {
        return dynamic_cast<T*>(getChildByName(name));
    }
    virtual Node* getChildByTag(int tag) const;
    virtual const std::vector<Node*>& getChildren() const { return children_; }
    virtual std::size_t getChildrenCount() const { return children_.size(); }
    // The nodes this node itself holds, inner containers included: what
    // drawing, touch order and the layout pass walk.
    const std::vector<Node*>& getTreeChildren() const { return children_; }
    Node* getParent() const { return parent_; }
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByName(std::string_view name, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);

    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }

    // Properties.
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    virtual void setPosition(const Vec2& position) { assignAndMark(position_, position); }
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2{x, position_.y}); }
    void setPositionY(float y) { setPosition(Vec2{position_.x, y}); }
    void setAnchorPoint(const Vec2& anchor) { assignAndMark(anchorPoint_, anchor); }
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    virtual void setContentSize(const Size& size) { assignAndMark(contentSize_, size); }
    const Size& getContentSize() const { return contentSize_; }
    void setRotation(float degrees) { assignAndMark(rotation_, degrees); }
    float getRotation() const { return rotation_; }
    void setScale(float scale) { assignAndMark(scale_, scale); }
    float getScale() const { return scale_; }
    // The colour tints what the node itself draws (a label's text colour);
    // its alpha is the node's own and does not reach the children.
    virtual void setColor(const Color4B& color) { assignAndMark(color_, color); }
    const Color4B& getColor() const { return color_; }
    // 0..255, multiplied into the opacity of every descendant.
    void setOpacity(std::uint8_t opacity) { assignAndMark(opacity_, opacity); }
    std::uint8_t getOpacity() const { return opacity_; }
    virtual void setVisible(bool visible) { assignAndMark(visible_, visible); }
    bool isVisible() const { return visible_; }
    // A node visible and with every ancestor visible.
    bool isVisibleInTree() const;

    // Geometry. Positions are in the parent's space; the anchor point is a
    // fraction of the content size. Rotation and scale apply around the anchor.
    Rect getBoundingBox() const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    Vec2 convertToNodeSpace(const Vec2& world) const;
    // Own space (origin at the bottom-left of the content) to the parent's.
    Affine getNodeToParentTransform() const;
    Affine getNodeToWorldTransform() const;

    // Drawing: the draw walk (engine/render/draw_walk.h) asks each visible
    // node to draw itself through the context's backend. A plain node draws
    // nothing.
    virtual void draw(const DrawContext& context) const;
    // A node that clips shows, and lets be touched, only what lies inside it.
    virtual bool clipsChildren() const { return false; }
    // A node whose picture changes with time alone (a busy spinner): while
    // it is drawn, every frame draws the next.
    virtual bool redrawsEveryFrame() const { return false; }

    // Life in the running tree.
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onExit();
    // Stops actions, timers and updates of this node and all descendants.
    virtual void cleanup();

    // Timers and updates on this node (the engine scheduler with this node as target).
    void scheduleOnce(Scheduler::Callback callback, float delay, const std::string& key);
    void schedule(Scheduler::Callback callback, float interval, unsigned runs, float delay,
                  const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);

    // Actions.
    Action* runAction(Action* action);
    void stopAllActions();
    std::size_t getNumberOfRunningActions() const;

    // Click-callback lookup used by the layout loader: a node that answers
    // returns the handler for a callback name written in a layout file.
    using ClickCallback = std::function<void(Node* sender)>;
    virtual bool answersCallbackLookup() const { return false; }
    virtual ClickCallback onLocateClickCallback(const std::string& callbackName);

    // Kind tests without RTTI lookups at call sites.
    virtual bool isTextLabel() const { return false; }
    virtual bool isWidget() const { return false; }

    // Order of insertion among siblings, for stable z sorting and touch order.
    std::uint64_t getOrderOfArrival() const { return orderOfArrival_; }

    // Per-node data of the UI layer (touch listeners, layout rules). The node
    // holds one reference to it and releases it when destroyed, so nothing
    // of the UI layer outlives its node.
    NodeUiData* getUiData() const { return uiData_; }
    void setUiData(NodeUiData* data);

    Node() = default;

  private:
    std::string name_;
    int tag_ = -1;
    int localZOrder_ = 0;
    std::uint64_t orderOfArrival_ = 0;
    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float rotation_ = 0;
    float scale_ = 1;
    Color4B color_;
    std::uint8_t opacity_ = 255;
    bool visible_ = true;
    bool running_ = false;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    NodeUiData* uiData_ = nullptr;

    bool canAdopt(const Node* child) const;
    void insertChild(Node* child, int localZOrder);
    // Puts `child` (not in the list) at its place by z-order and arrival.
    void placeChild(Node* child);
    void detachChild(Node* child, bool cleanup);
};

}  // namespace engine
