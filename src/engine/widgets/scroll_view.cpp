/*
 * Scrolls by moving one inner container that holds the view's children. Drags, timer steps,
 * placements and resizes all end in moveContainer, which is where the listener is told. An
 * automatic scroll lives in autoScroll_ and is advanced by a keyed timer; a touch, a placement or
 * a wheel step stops it first, so that two sources don't move the container at once.
 */
#include "engine/widgets/scroll_view.h"

#include <algorithm>

#include "engine/scheduler.h"
#include "engine/touch.h"

namespace engine {

namespace {

const std::string kAutoScrollKey = "engine.ScrollView.autoScroll";

// A cubic that starts fast and slows to a stop: half the time covers 0.875 of the way, so a scroll
// from 0 to -200 is then at -175.
float easeOut(float t) {
    const float rest = 1.0f - t;
    return 1.0f - rest * rest * rest;
}

}  // namespace

ScrollView::ScrollView() {
    container_ = new Node();
    // The call names Node because this class's own addChild forwards to container_, which would
    // add the container to itself.
    Node::addChild(container_, 0);
    container_->release();  // the tree holds it
    setAnchorPoint(Vec2{0, 0});
    setTouchEnabled(true);
}

ScrollView* ScrollView::create() {
    return createAutoreleased<ScrollView>();
}

float ScrollView::lowestY() const {
    return getContentSize().height - container_->getContentSize().height;
}

Vec2 ScrollView::withinLimits(const Vec2& position) const {
    // A view 100 high over content 300 high allows y from -200 to 0; x passes unchanged. The inner
    // min keeps the lower bound from rising above 0, as std::clamp requires, even if the container
    // is shorter than the view.
    return Vec2{position.x, std::clamp(position.y, std::min(lowestY(), 0.0f), 0.0f)};
}

void ScrollView::setContentSize(const Size& size) {
    const float previousViewHeight = getContentSize().height;
    Widget::setContentSize(size);
    if (container_) {
        fitInnerContainer(previousViewHeight);
    }
}

void ScrollView::setInnerContainerSize(const Size& size) {
    requestedInnerSize_ = size;
    fitInnerContainer(getContentSize().height);
}

// Takes the old view height as an argument because setContentSize has already replaced it by the
// time this runs.
void ScrollView::fitInnerContainer(float previousViewHeight) {
    const Size& view = getContentSize();
    const Size previous = container_->getContentSize();
    const Size inner{std::max(requestedInnerSize_.width, view.width),
                     std::max(requestedInnerSize_.height, view.height)};
    container_->setContentSize(inner);
    // The gap between the content's top and the view's top stays the same.
    Vec2 position = container_->getPosition();
    // With a view 100 high at the top (y -200), growing the content from 300 to 500 gives -200 +
    // 300 - 100 + 100 - 500 = -400, the new top.
    position.y += previous.height - previousViewHeight + view.height - inner.height;
    // A drag may be past the limits on purpose when bounce is on; releaseDrag brings it back
    // later.
    if (!dragging_ && !autoScroll_.active) {
        position = withinLimits(position);
    }
    moveContainer(position);
}

void ScrollView::moveContainer(const Vec2& position) {
    if (position == container_->getPosition()) {
        return;
    }
    container_->setPosition(position);
    if (scrollPositionListener_) {
        // The copy keeps the callable alive while it runs, even if it replaces or removes the
        // view's listener.
        ScrollPositionListener listener = scrollPositionListener_;
        listener(this);
    }
}

void ScrollView::setInnerContainerPosition(const Vec2& position) {
    stopAutoScroll();
    moveContainer(position);
}

void ScrollView::scrollToPosition(const Vec2& destination, float seconds) {
    // Written as a negation so that NaN jumps too, like zero and negative times.
    if (!(seconds > 0)) {
        setInnerContainerPosition(destination);
        return;
    }
    autoScroll_ = AutoScroll{container_->getPosition(), destination, seconds, 0, true};
    // A keyed timer rather than the per-frame update, which subclasses own.
    schedule([this](float dt) { stepAutoScroll(dt); }, 0, Scheduler::kRepeatForever, 0,
             kAutoScrollKey);
}

void ScrollView::stepAutoScroll(float dt) {
    if (!autoScroll_.active) {
        unschedule(kAutoScrollKey);
        return;
    }
    autoScroll_.elapsed += dt;
    if (autoScroll_.elapsed >= autoScroll_.duration) {
        moveContainer(autoScroll_.to);
        stopAutoScroll();
        return;
    }
    const float t = easeOut(autoScroll_.elapsed / autoScroll_.duration);
    // Worked out from the start point each step, not from the last position, so rounding does not
    // build up.
    moveContainer(autoScroll_.from + (autoScroll_.to - autoScroll_.from) * t);
}

bool ScrollView::isAutoScrolling() const {
    // Someone may have cancelled every timer of the view.
    return autoScroll_.active && isScheduled(kAutoScrollKey);
}

void ScrollView::scrollBy(float dy) {
    stopAutoScroll();
    Vec2 position = container_->getPosition();
    position.y += dy;
    moveContainer(withinLimits(position));
}

void ScrollView::stopAutoScroll() {
    autoScroll_.active = false;
    unschedule(kAutoScrollKey);
}

void ScrollView::cleanup() {
    // Clean-up cancels the timer that drives the scroll; finish it now so the
    // view never stays "auto scrolling" for ever.
    if (autoScroll_.active) {
        moveContainer(autoScroll_.to);
        stopAutoScroll();
    }
    Widget::cleanup();
}

bool ScrollView::handleTouchBegan(Touch* touch) {
    if (!isEnabled() || !hitTest(touch->getLocation())) {
        return false;
    }
    // Stopped before the drag begins, or the timer would go on pulling the container away from the
    // finger.
    stopAutoScroll();
    dragging_ = true;
    notifyTouchEvent(TouchEventType::Began);
    return true;
}

void ScrollView::handleTouchMoved(Touch* touch) {
    if (!dragging_) {
        return;
    }
    Vec2 position = container_->getPosition();
    position.y += touch->getDelta().y;
    moveContainer(bounce_ ? position : withinLimits(position));
    notifyTouchEvent(TouchEventType::Moved);
}

void ScrollView::handleTouchEnded(Touch* /*touch*/) {
    // Runs before the notification, so a handler sees the drag over and any scroll back already
    // started.
    releaseDrag();
    notifyTouchEvent(TouchEventType::Ended);
}

void ScrollView::handleTouchCancelled(Touch* /*touch*/) {
    releaseDrag();
    notifyTouchEvent(TouchEventType::Canceled);
}

void ScrollView::releaseDrag() {
    dragging_ = false;
    const Vec2 position = container_->getPosition();
    const Vec2 target = withinLimits(position);
    if (target == position) {
        return;
    }
    if (bounce_) {
        scrollToPosition(target, kBounceBackTime);
    } else {
        moveContainer(target);
    }
}

void ScrollView::addChild(Node* child) {
    container_->addChild(child);
}

void ScrollView::addChild(Node* child, int localZOrder) {
    container_->addChild(child, localZOrder);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    container_->addChild(child, localZOrder, name);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    // The container itself cannot be removed this way; the other methods use container_ without a
    // null check.
    if (child && child != container_) {
        container_->removeChild(child, cleanup);
    }
}

void ScrollView::removeAllChildren() {
    container_->removeAllChildren();
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    container_->removeAllChildrenWithCleanup(cleanup);
}

}  // namespace engine
