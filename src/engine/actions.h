#pragma once

#include "engine/action.h"
#include "engine/types.h"

namespace engine {

// An action that runs for a fixed time. Subclasses set the target's state
// for a fraction of the time done, from 0 to 1; the last step always applies
// 1, so the action ends exactly at its end state.
class ActionInterval : public Action {
  public:
    explicit ActionInterval(float duration) : duration_(duration > 0 ? duration : 0) {}
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return elapsed_ >= duration_ && stepped_; }
    float getDuration() const { return duration_; }
    float getElapsed() const { return elapsed_; }

  protected:
    virtual void update(float fraction) = 0;

  private:
    float duration_;
    float elapsed_ = 0;
    bool stepped_ = false;
};

// Turns the target by `deltaAngle` degrees (clockwise) over `duration` seconds.
class RotateBy : public ActionInterval {
  public:
    RotateBy(float duration, float deltaAngle) : ActionInterval(duration), delta_(deltaAngle) {}
    static RotateBy* create(float duration, float deltaAngle);
    void startWithTarget(Node* target) override;

  protected:
    void update(float fraction) override;

  private:
    float delta_;
    float start_ = 0;
};

// Moves the target in a straight line to `position` over `duration` seconds.
class MoveTo : public ActionInterval {
  public:
    MoveTo(float duration, const Vec2& position) : ActionInterval(duration), end_(position) {}
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;

  protected:
    void update(float fraction) override;

  private:
    Vec2 end_;
    Vec2 start_;
};

// Runs an action again and again until it is stopped; never done by itself.
// Time left over when the inner action ends carries into its next run.
class RepeatForever : public Action {
  public:
    explicit RepeatForever(ActionInterval* inner);
    ~RepeatForever() override;
    RepeatForever(const RepeatForever&) = delete;
    RepeatForever& operator=(const RepeatForever&) = delete;
    // Nothing when `inner` is null.
    static RepeatForever* create(ActionInterval* inner);
    bool init() override { return inner_ != nullptr; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    ActionInterval* getInnerAction() const { return inner_; }

  private:
    ActionInterval* inner_;
};

}  // namespace engine
