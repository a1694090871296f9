#pragma once

#include <cstdint>
#include <functional>

#include "engine/node.h"
#include "engine/redraw.h"
#include "engine/ref.h"

namespace engine {

class Touch;
class TouchListener;

// Base of the touchable UI elements. A touch-enabled widget listens for
// touches on itself; it claims a touch that begins inside it while it is
// enabled, swallows it unless told otherwise, and clicks when the touch is
// released inside it. The bright state is looks only: a dimmed widget still
// clicks. Widgets are anchored at their centre by default.
class Widget : public Node {
  public:
    enum class TouchEventType { Began, Moved, Ended, Canceled };
    using ClickListener = Node::ClickCallback;
    using TouchEventListener = std::function<void(Node* sender, TouchEventType type)>;

    Widget();
    ~Widget() override;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;
    static Widget* create();

    bool isWidget() const override { return true; }

    // A widget's content size follows what it shows (a label's text, a
    // sprite's picture) until something sets it: the layout's `size`, a
    // layout rule that sizes it, or code.
    void setContentSize(const Size& size) override;
    bool followsContent() const { return followsContent_; }
    void setFollowsContent(bool follow) { followsContent_ = follow; }

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    // A disabled widget claims no touch and never clicks.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    virtual void setBright(bool bright) { assignAndMark(bright_, bright); }
    bool isBright() const { return bright_; }
    // Pressed: a claimed touch is down inside the widget.
    bool isHighlighted() const { return highlighted_; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const;

    // One listener each; setting one replaces the previous (an empty
    // function removes it). Clicks come after the Ended touch event.
    void addClickEventListener(ClickListener listener) { clickListener_ = std::move(listener); }
    void addTouchEventListener(TouchEventListener listener) {
        touchEventListener_ = std::move(listener);
    }

    // The world point lies in this widget and inside every clipping ancestor.
    bool hitTest(const Vec2& worldPoint) const;

  protected:
    virtual bool handleTouchBegan(Touch* touch);
    virtual void handleTouchMoved(Touch* touch);
    virtual void handleTouchEnded(Touch* touch);
    virtual void handleTouchCancelled(Touch* touch);
    // Runs on a click, before the click listener.
    virtual void handleClick() {}

    void notifyTouchEvent(TouchEventType type);
    void notifyClick();
    // The size of what the widget shows: taken while it follows its content.
    // A layout rule on the widget is applied again on the next layout pass.
    void fitContent(const Size& size);

  private:
    friend class TouchDispatcher;
    RefPtr<TouchListener> listener_;
    ClickListener clickListener_;
    TouchEventListener touchEventListener_;
    std::uint64_t clickCount_ = 0;
    bool touchEnabled_ = false;
    bool enabled_ = true;
    bool bright_ = true;
    bool highlighted_ = false;
    bool followsContent_ = true;
};

}  // namespace engine
