/*
 * Keeps a node's children, their order and their life in the running tree, and hands timers and
 * actions to the scheduler and the action manager with the node as target. The addChild overloads
 * lead to insertChild and the removals to detachChild, which together keep the reference, the
 * parent pointer, the redraw mark and the enter and exit calls in step. Walks that run handlers go
 * over a retained copy of the list. Transforms are worked out on demand from position, anchor,
 * scale and rotation, and nothing is cached.
 */
#include "engine/node.h"

#include <algorithm>
#include <cassert>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/render/draw_walk.h"
#include "engine/ui_data.h"

namespace engine {

namespace {

// One count for all nodes, so a later insertion has the larger number. A node removed and added
// again gets a new one and goes after its equals.
std::uint64_t nextOrderOfArrival() {
    static std::uint64_t counter = 0;
    return ++counter;
}

Scheduler& scheduler() {
    return *Director::getInstance()->getScheduler();
}

// Children retained for the length of a walk, so that a handler that removes
// nodes cannot free one that the walk still has to visit.
class RetainedChildren {
  public:
    // Copies the list as well as retaining it: a handler may add to or erase from `children_`
    // without upsetting the loop over the copy.
    explicit RetainedChildren(const std::vector<Node*>& children) : nodes_(children) {
        for (Node* node : nodes_)
            node->retain();
    }
    ~RetainedChildren() {
        for (Node* node : nodes_)
            node->release();
    }
    // A copy would release each child a second time for a single retain.
    RetainedChildren(const RetainedChildren&) = delete;
    RetainedChildren& operator=(const RetainedChildren&) = delete;
    const std::vector<Node*>& nodes() const { return nodes_; }

  private:
    std::vector<Node*> nodes_;
};

}  // namespace

Node* Node::create() {
    return createAutoreleased<Node>();
}

bool Node::init() {
    return true;
}

Node::~Node() {
    // Nothing may keep running on a dead node.
    ActionManager::getInstance().removeAllActionsFromTarget(this);
    // The callback from scheduleUpdate holds a bare `this`, so an entry left behind would call
    // into freed memory.
    scheduler().unscheduleAllForTarget(this);
    if (uiData_) {
        uiData_->release();
    }
    // Someone else may still hold a child, so its parent pointer is cleared before the reference
    // goes. No onExit runs here.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
}

// Retains the new data before releasing the old: setting the same object again could otherwise
// destroy it in between. Null just lets go of the old data.
void Node::setUiData(NodeUiData* data) {
    if (data) {
        data->retain();
    }
    if (uiData_) {
        uiData_->release();
    }
    uiData_ = data;
}

// Keeps the z-order the child already has. Null passes through with 0 and is turned away by
// canAdopt.
void Node::addChild(Node* child) {
    addChild(child, child ? child->localZOrder_ : 0);
}

bool Node::canAdopt(const Node* child) const {
    if (!child || child == this) {
        return false;
    }
    // Adding a node that sits elsewhere is a fault of the caller: it would
    // leave two parents holding one child.
    assert(!child->parent_ && "addChild: the node already has a parent");
    return !child->parent_;
}

void Node::addChild(Node* child, int localZOrder) {
    if (canAdopt(child)) {
        insertChild(child, localZOrder);
    }
}

// The name is set only once the child is accepted, so a refused node keeps its own, and before
// insertion, so onEnter already sees it.
void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (canAdopt(child)) {
        child->name_ = name;
        insertChild(child, localZOrder);
    }
}

// Z-order and arrival must be set before placeChild, which sorts by them. onEnter comes last, so a
// handler finds the child fully in place; under a parent that is not running it waits for the
// parent's own onEnter.
void Node::insertChild(Node* child, int localZOrder) {
    child->retain();
    child->parent_ = this;
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextOrderOfArrival();
    placeChild(child);
    markSceneDirty();
    if (running_) {
        child->onEnter();
    }
}

void Node::placeChild(Node* child) {
    // Binary search: adding a row to a long list costs no re-sort.
    auto at = std::upper_bound(children_.begin(), children_.end(), child,
                               [](const Node* a, const Node* b) {
                                   // With z-orders 0, 0, 5 a new child of z 0 goes to index 2.
                                   // Arrival decides among equals, which matters when
                                   // setLocalZOrder moves an older node: arrival 2 lands between 1
                                   // and 3.
                                   if (a->localZOrder_ != b->localZOrder_)
                                       return a->localZOrder_ < b->localZOrder_;
                                   return a->orderOfArrival_ < b->orderOfArrival_;
                               });
    children_.insert(at, child);
}

void Node::setLocalZOrder(int z) {
    if (z == localZOrder_) {
        return;
    }
    if (!parent_) {
        localZOrder_ = z;
        return;
    }
    std::vector<Node*>& siblings = parent_->children_;
    // Taken out while the old z-order still holds, because the binary search in placeChild needs a
    // sorted list. The parent's reference and the arrival number stay as they are.
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    localZOrder_ = z;
    parent_->placeChild(this);
    markSceneDirty();
}

// Looks at direct children only; among duplicates the first in sorted order wins, the one with the
// lowest z-order.
Node* Node::getChildByName(std::string_view name) const {
    for (Node* child : children_) {
        if (child->name_ == name)
            return child;
    }
    return nullptr;
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_) {
        if (child->tag_ == tag)
            return child;
    }
    return nullptr;
}

void Node::detachChild(Node* child, bool cleanup) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) {
        return;
    }
    // Keep the child alive through its own exit handlers.
    child->retain();
    // Exit and clean-up run while the child still has its parent, so handlers can reach it.
    if (child->running_) {
        child->onExit();
    }
    if (cleanup) {
        child->cleanup();
    }
    // A handler may have changed the children; look the child up again.
    it = std::find(children_.begin(), children_.end(), child);
    // If a handler removed the child, that nested call already dropped the parent's reference;
    // dropping it again would be one release too many.
    if (it != children_.end()) {
        children_.erase(it);
        child->parent_ = nullptr;
        child->release();
        markSceneDirty();
    }
    // Balances the retain above and may destroy the child, so nothing touches it afterwards.
    child->release();
}

// Accepts null, so removal by name or tag can pass on a failed lookup.
void Node::removeChild(Node* child, bool cleanup) {
    if (child) {
        detachChild(child, cleanup);
    }
}

void Node::removeChildByName(std::string_view name, bool cleanup) {
    removeChild(getChildByName(name), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    removeChild(getChildByTag(tag), cleanup);
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

// A child that a handler has already removed is skipped by detachChild; one added by a handler
// meanwhile is not in the copy and stays.
void Node::removeAllChildrenWithCleanup(bool cleanup) {
    RetainedChildren walk(children_);
    for (Node* child : walk.nodes()) {
        detachChild(child, cleanup);
    }
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

// The parent may hold the last reference, so the node can be gone when this returns.
void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) {
        parent_->removeChild(this, cleanup);
    }
}

bool Node::isVisibleInTree() const {
    for (const Node* node = this; node; node = node->parent_) {
        if (!node->visible_)
            return false;
    }
    return true;
}

void Node::onEnter() {
    // Set before the walk, so a child added by a handler enters at once through insertChild. The
    // checks below then skip children already entered or removed meanwhile.
    running_ = true;
    RetainedChildren walk(children_);
    for (Node* child : walk.nodes()) {
        if (child->parent_ == this && !child->running_) {
            child->onEnter();
        }
    }
}

void Node::onExit() {
    RetainedChildren walk(children_);
    for (Node* child : walk.nodes()) {
        if (child->parent_ == this && child->running_) {
            child->onExit();
        }
    }
    // Cleared after the children have exited, the reverse of onEnter.
    running_ = false;
}

// Leaves the links and the running state alone; only actions and callbacks go, here and down the
// subtree.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    RetainedChildren walk(children_);
    for (Node* child : walk.nodes()) {
        child->cleanup();
    }
}

void Node::scheduleOnce(Scheduler::Callback callback, float delay, const std::string& key) {
    scheduler().scheduleOnce(std::move(callback), this, delay, key);
}

void Node::schedule(Scheduler::Callback callback, float interval, unsigned runs, float delay,
                    const std::string& key) {
    scheduler().schedule(std::move(callback), this, interval, runs, delay, key);
}

void Node::unschedule(const std::string& key) {
    scheduler().unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return scheduler().isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() {
    scheduler().unscheduleAllForTarget(this);
}

void Node::scheduleUpdate() {
    scheduler().scheduleUpdate(this, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() {
    scheduler().unscheduleUpdate(this);
}

void Node::update(float /*dt*/) {}

Action* Node::runAction(Action* action) {
    if (action) {
        ActionManager::getInstance().addAction(action, this);
    }
    return action;
}

void Node::stopAllActions() {
    ActionManager::getInstance().removeAllActionsFromTarget(this);
}

std::size_t Node::getNumberOfRunningActions() const {
    return ActionManager::getInstance().getNumberOfRunningActionsInTarget(this);
}

// An empty function means no handler for that name.
Node::ClickCallback Node::onLocateClickCallback(const std::string& /*callbackName*/) {
    return nullptr;
}

void Node::draw(const DrawContext& /*context*/) const {}

// Anchor offset, scale, clockwise rotation, then the position.
Affine Node::getNodeToParentTransform() const {
    Affine map = Affine::scaling(scale_, scale_);
    if (rotation_ != 0.0f) {
        map = Affine::rotation(rotation_) * map;
    }
    const Vec2 anchor{anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
    // Solves for the offset that puts the anchor on the position. Size 100 x 50, anchor (0.5,
    // 0.5), scale 2 and position (200, 100) give anchor (50, 25) and offset (100, 50), so (50, 25)
    // maps to (200, 100).
    map.tx = position_.x - (map.a * anchor.x + map.c * anchor.y);
    map.ty = position_.y - (map.b * anchor.x + map.d * anchor.y);
    return map;
}

Affine Node::getNodeToWorldTransform() const {
    Affine map = getNodeToParentTransform();
    for (const Node* node = parent_; node; node = node->parent_) {
        // Each ancestor multiplies from the left, so the innermost map applies first.
        map = node->getNodeToParentTransform() * map;
    }
    return map;
}

Vec2 Node::convertToWorldSpace(const Vec2& local) const {
    return getNodeToWorldTransform().apply(local);
}

// When the map cannot be inverted, as at scale 0, both coordinates are not-a-number.
Vec2 Node::convertToNodeSpace(const Vec2& world) const {
    return getNodeToWorldTransform().inverted().apply(world);
}

// Covers the node's own rectangle, not its children: 100 x 50 turned by 90 degrees gives a box of
// 50 x 100.
Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().boundsOf(Rect{{0, 0}, contentSize_});
}

}  // namespace engine
