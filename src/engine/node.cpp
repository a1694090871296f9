#include "engine/node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/action.h"
#include "engine/director.h"

namespace engine {

namespace {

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
    explicit RetainedChildren(const std::vector<Node*>& children) : nodes_(children) {
        for (Node* node : nodes_)
            node->retain();
    }
    ~RetainedChildren() {
        for (Node* node : nodes_)
            node->release();
    }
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
    scheduler().unscheduleAllForTarget(this);
    if (uiData_) {
        uiData_->release();
    }
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
}

void Node::setUiData(Ref* data) {
    if (data) {
        data->retain();
    }
    if (uiData_) {
        uiData_->release();
    }
    uiData_ = data;
}

void Node::addChild(Node* child) {
    addChild(child, child ? child->localZOrder_ : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    if (!child || child->parent_ || child == this) {
        return;
    }
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child || child->parent_ || child == this) {
        return;
    }
    child->name_ = name;
    insertChild(child, localZOrder);
}

void Node::insertChild(Node* child, int localZOrder) {
    child->retain();
    child->parent_ = this;
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextOrderOfArrival();
    children_.push_back(child);
    sortChildren();
    if (running_) {
        child->onEnter();
    }
}

void Node::sortChildren() {
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_)
            return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
}

void Node::setLocalZOrder(int z) {
    localZOrder_ = z;
    if (parent_) {
        parent_->sortChildren();
    }
}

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
    if (child->running_) {
        child->onExit();
    }
    if (cleanup) {
        child->cleanup();
    }
    // A handler may have changed the children; look the child up again.
    it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) {
        children_.erase(it);
        child->parent_ = nullptr;
        child->release();
    }
    child->release();
}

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

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    RetainedChildren walk(children_);
    for (Node* child : walk.nodes()) {
        detachChild(child, cleanup);
    }
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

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
    running_ = false;
}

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

Node::ClickCallback Node::onLocateClickCallback(const std::string& /*callbackName*/) {
    return nullptr;
}

namespace {

// Local (content) space to parent space: anchor offset, scale, clockwise
// rotation, then the position.
Vec2 toParent(const Node& node, const Vec2& local) {
    const Size& size = node.getContentSize();
    const Vec2& anchor = node.getAnchorPoint();
    Vec2 p{(local.x - anchor.x * size.width) * node.getScale(),
           (local.y - anchor.y * size.height) * node.getScale()};
    if (node.getRotation() != 0.0f) {
        const double radians = -node.getRotation() * std::numbers::pi / 180.0;
        const double c = std::cos(radians);
        const double s = std::sin(radians);
        p = Vec2{static_cast<float>(p.x * c - p.y * s), static_cast<float>(p.x * s + p.y * c)};
    }
    return p + node.getPosition();
}

Vec2 fromParent(const Node& node, const Vec2& parentPoint) {
    Vec2 p = parentPoint - node.getPosition();
    if (node.getRotation() != 0.0f) {
        const double radians = node.getRotation() * std::numbers::pi / 180.0;
        const double c = std::cos(radians);
        const double s = std::sin(radians);
        p = Vec2{static_cast<float>(p.x * c - p.y * s), static_cast<float>(p.x * s + p.y * c)};
    }
    const float scale = node.getScale() == 0.0f ? 1.0f : node.getScale();
    const Size& size = node.getContentSize();
    const Vec2& anchor = node.getAnchorPoint();
    return Vec2{p.x / scale + anchor.x * size.width, p.y / scale + anchor.y * size.height};
}

}  // namespace

Vec2 Node::convertToWorldSpace(const Vec2& local) const {
    Vec2 p = local;
    for (const Node* node = this; node; node = node->parent_) {
        p = toParent(*node, p);
    }
    return p;
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const {
    std::vector<const Node*> chain;
    for (const Node* node = this; node; node = node->parent_) {
        chain.push_back(node);
    }
    Vec2 p = world;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        p = fromParent(**it, p);
    }
    return p;
}

Rect Node::getBoundingBox() const {
    const Size& size = contentSize_;
    const Vec2 corners[4] = {toParent(*this, {0, 0}), toParent(*this, {size.width, 0}),
                             toParent(*this, {0, size.height}),
                             toParent(*this, {size.width, size.height})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect{{minX, minY}, {maxX - minX, maxY - minY}};
}

}  // namespace engine
