/*
 * Turns touches into highlight changes, touch events and clicks. The constructor binds one
 * listener to the handleTouch methods, and setTouchEnabled adds it to the dispatcher or takes it
 * out. Each handler settles the highlight before it notifies, so a callback sees the current
 * state. Sizing is separate: setContentSize fixes the size, and fitContent then leaves it alone.
 */
#include "engine/widgets/widget.h"

#include "engine/touch.h"
#include "engine/ui_data.h"

namespace engine {

namespace {

bool containsWorldPoint(const Node& node, const Vec2& world) {
    const Vec2 local = node.convertToNodeSpace(world);
    const Size& size = node.getContentSize();
    // All four edges count as inside: with a width of 100, x = 100 still hits.
    return local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height;
}

}  // namespace

Widget::Widget() : listener_(new TouchListener()) {
    listener_->release();  // the RefPtr holds it
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* touch) { return handleTouchBegan(touch); };
    listener_->onTouchMoved = [this](Touch* touch) { handleTouchMoved(touch); };
    listener_->onTouchEnded = [this](Touch* touch) { handleTouchEnded(touch); };
    listener_->onTouchCancelled = [this](Touch* touch) { handleTouchCancelled(touch); };
    setAnchorPoint(Vec2{0.5f, 0.5f});
}

Widget::~Widget() {
    // The listener's callbacks hold a plain `this`, so the dispatcher must let go of it before the
    // widget is gone.
    TouchDispatcher::getInstance()->removeListener(listener_.get());
}

Widget* Widget::create() {
    return createAutoreleased<Widget>();
}

void Widget::setContentSize(const Size& size) {
    followsContent_ = false;
    Node::setContentSize(size);
}

void Widget::fitContent(const Size& size) {
    if (!followsContent_ || size == getContentSize()) {
        return;
    }
    // Calls the Node version directly: the widget's own setContentSize would clear followsContent_
    // and stop later fits.
    Node::setContentSize(size);
    if (NodeUiData* data = getUiData();
        data && data->layoutRule && data->layoutRule->appliedForParentSize) {
        // A pinned edge must follow the new size: make the rule look stale.
        data->layoutRule->appliedForParentSize = Size{-1, -1};
    }
}

void Widget::setTouchEnabled(bool enabled) {
    // Repeated calls with the same value must not add the listener twice.
    if (enabled == touchEnabled_) {
        return;
    }
    touchEnabled_ = enabled;
    if (enabled) {
        TouchDispatcher::getInstance()->addListener(listener_.get(), this);
    } else {
        TouchDispatcher::getInstance()->removeListener(listener_.get());
        assignAndMark(highlighted_, false);
    }
}

void Widget::setEnabled(bool enabled) {
    assignAndMark(enabled_, enabled);
    if (!enabled) {
        assignAndMark(highlighted_, false);
    }
}

void Widget::setSwallowTouches(bool swallow) {
    listener_->setSwallowTouches(swallow);
}

bool Widget::isSwallowTouches() const {
    return listener_->isSwallowTouches();
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    if (!containsWorldPoint(*this, worldPoint)) {
        return false;
    }
    // A child scrolled out of a clipping ancestor is not visible there, so a point inside the
    // child alone is not enough.
    for (const Node* node = getParent(); node; node = node->getParent()) {
        if (node->clipsChildren() && !containsWorldPoint(*node, worldPoint)) {
            return false;
        }
    }
    return true;
}

bool Widget::handleTouchBegan(Touch* touch) {
    if (!enabled_ || !hitTest(touch->getLocation())) {
        return false;
    }
    assignAndMark(highlighted_, true);
    notifyTouchEvent(TouchEventType::Began);
    return true;
}

void Widget::handleTouchMoved(Touch* touch) {
    // Sliding out drops the highlight and sliding back restores it; Moved is sent in both cases.
    assignAndMark(highlighted_, enabled_ && hitTest(touch->getLocation()));
    notifyTouchEvent(TouchEventType::Moved);
}

void Widget::handleTouchEnded(Touch* touch) {
    assignAndMark(highlighted_, false);
    // Enabled is checked again because the widget may have been disabled since the touch began;
    // such a release reports Canceled and does not click.
    if (enabled_ && hitTest(touch->getLocation())) {
        notifyTouchEvent(TouchEventType::Ended);
        notifyClick();
    } else {
        notifyTouchEvent(TouchEventType::Canceled);
    }
}

void Widget::handleTouchCancelled(Touch* /*touch*/) {
    assignAndMark(highlighted_, false);
    notifyTouchEvent(TouchEventType::Canceled);
}

void Widget::notifyTouchEvent(TouchEventType type) {
    if (touchEventListener_) {
        // Called through a copy, since the listener may replace or remove itself while it runs.
        TouchEventListener listener = touchEventListener_;
        listener(this, type);
    }
}

void Widget::notifyClick() {
    ++clickCount_;
    handleClick();
    if (clickListener_) {
        ClickListener listener = clickListener_;
        listener(this);
    }
}

}  // namespace engine
