/*
 * Turns elapsed time into node state: ActionInterval adds up the time and passes a fraction to its
 * subclass, which blends from the start value it read in startWithTarget. An action must therefore
 * be started before it is stepped, and a restart reads a new start value. RepeatForever drives one
 * retained inner action this way.
 */
#include "engine/actions.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"

namespace engine {

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    stepped_ = false;
}

void ActionInterval::step(float dt) {
    elapsed_ += std::max(0.0f, dt);
    // isDone asks for this flag, so an action of zero duration still gets one step, with fraction
    // 1, before it counts as done.
    stepped_ = true;
    const float fraction = duration_ > 0 ? std::min(1.0f, elapsed_ / duration_) : 1.0f;
    if (target_) {
        update(fraction);
    }
}

RotateBy* RotateBy::create(float duration, float deltaAngle) {
    return createAutoreleased<RotateBy>(duration, deltaAngle);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target ? target->getRotation() : 0;
}

void RotateBy::update(float fraction) {
    target_->setRotation(start_ + delta_ * fraction);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return createAutoreleased<MoveTo>(duration, position);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target ? target->getPosition() : Vec2{};
}

void MoveTo::update(float fraction) {
    // At the end `end_` itself is set, since the blend could miss it by a rounding error.
    target_->setPosition(fraction >= 1.0f ? end_ : start_ + (end_ - start_) * fraction);
}

RepeatForever::RepeatForever(ActionInterval* inner) : inner_(inner) {
    if (inner_) {
        inner_->retain();
    }
}

RepeatForever::~RepeatForever() {
    if (inner_) {
        inner_->release();
    }
}

RepeatForever* RepeatForever::create(ActionInterval* inner) {
    return createAutoreleased<RepeatForever>(inner);
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    // A long frame may span several runs; a bound on restarts keeps a tiny
    // duration from looping for ever, the remainder then wraps.
    constexpr int kMaxRestartsPerStep = 64;
    inner_->step(dt);
    for (int restarts = 0; inner_->isDone(); ++restarts) {
        const float duration = inner_->getDuration();
        // Read before the restart sets the elapsed time to 0. With a 1 s inner action and a dt of
        // 2.5, `left` is 1.5, then 0.5; that last step leaves the inner action unfinished and ends
        // the loop.
        float left = inner_->getElapsed() - duration;
        inner_->startWithTarget(target_);
        if (duration <= 0) {
            // An instant action runs once per frame.
            break;
        }
        if (restarts == kMaxRestartsPerStep) {
            left = std::fmod(left, duration);
        }
        if (left <= 0) {
            break;
        }
        inner_->step(left);
    }
}

}  // namespace engine
