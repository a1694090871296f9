#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/types.h"
#include "engine/widgets/widget.h"

namespace engine {

// A vertical scroll view. Its children live in an inner container that is
// never smaller than the view; the container's position is that of its
// bottom-left corner in the view, so y = 0 shows the bottom of the content
// and y = viewHeight - innerHeight its top. A drag moves the container with
// the finger, kept within those limits unless bounce is on; with bounce, a
// release beyond them scrolls back automatically. It clips its content and
// touches to its own rectangle, and is anchored at its bottom-left corner.
class ScrollView : public Widget {
  public:
    static constexpr float kBounceBackTime = 0.3f;

    ScrollView();
    static ScrollView* create();

    bool clipsChildren() const override { return true; }

    Node* getInnerContainer() const { return container_; }
    // Each side is raised to the view's size when smaller. Resizing keeps the
    // top of the content where it was in the view; when no drag or automatic
    // scroll is under way, the position is then brought within the limits.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const { return container_->getContentSize(); }
    // Places the container at once (stopping an automatic scroll).
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const { return container_->getPosition(); }
    void setContentSize(const Size& size) override;

    // Told after every change of the inner container's position, whatever
    // moved it: a drag, an automatic scroll step, a placement, a resize.
    // One listener; an empty function removes it.
    using ScrollPositionListener = std::function<void(ScrollView* view)>;
    void setScrollPositionListener(ScrollPositionListener listener) {
        scrollPositionListener_ = std::move(listener);
    }

    void setBounceEnabled(bool on) { bounce_ = on; }
    bool isBounceEnabled() const { return bounce_; }

    // Moves the container to `destination` over `seconds` of virtual time,
    // easing out, and ends exactly there; a time of 0 or less jumps. A new
    // scroll, a placement or a touch on the view stops the running one;
    // clean-up finishes it at once.
    void scrollToPosition(const Vec2& destination, float seconds);
    void stopAutoScroll();
    // Moves the content by `dy` at once, kept within the limits, as a mouse
    // wheel does (stopping an automatic scroll).
    void scrollBy(float dy);
    bool isAutoScrolling() const;
    bool isDragging() const { return dragging_; }

    // Children are added to, found in and removed from the inner container,
    // through a Node pointer too (removal by name or tag included).
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    const std::vector<Node*>& getChildren() const override { return container_->getChildren(); }
    std::size_t getChildrenCount() const override { return container_->getChildrenCount(); }
    Node* getChildByName(std::string_view name) const override {
        return container_->getChildByName(name);
    }
    Node* getChildByTag(int tag) const override { return container_->getChildByTag(tag); }

    void cleanup() override;

  protected:
    bool handleTouchBegan(Touch* touch) override;
    void handleTouchMoved(Touch* touch) override;
    void handleTouchEnded(Touch* touch) override;
    void handleTouchCancelled(Touch* touch) override;

  private:
    struct AutoScroll {
        Vec2 from;
        Vec2 to;
        float duration = 0;
        float elapsed = 0;
        bool active = false;
    };

    Node* container_ = nullptr;  // the one real child, held by the node tree
    ScrollPositionListener scrollPositionListener_;
    Size requestedInnerSize_;
    AutoScroll autoScroll_;
    bool bounce_ = false;
    bool dragging_ = false;

    void moveContainer(const Vec2& position);
    float lowestY() const;
    Vec2 withinLimits(const Vec2& position) const;
    void fitInnerContainer(float previousViewHeight);
    void stepAutoScroll(float dt);
    void releaseDrag();
};

}  // namespace engine
