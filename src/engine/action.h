#pragma once

#include <vector>

#include "engine/ref.h"

namespace engine {

class Node;

// A change of a node over time. The action manager steps every running
// action once per tick; a finished action is dropped.
class Action : public Ref {
  public:
    virtual bool init() { return true; }
    // Called once when the action starts on `target`.
    virtual void startWithTarget(Node* target) { target_ = target; }
    // Advances by `dt` seconds of virtual time.
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    Node* getTarget() const { return target_; }

  protected:
    Node* target_ = nullptr;
};

// Runs the actions of every node. A node stops its own actions on clean-up
// and on destruction, so the manager never holds a dead target.
class ActionManager {
  public:
    static ActionManager& getInstance();
    // Takes a reference to `action` and starts it on `target`.
    void addAction(Action* action, Node* target);
    void removeAllActionsFromTarget(const Node* target);
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    // Whether any action is under way: it changes the picture every tick.
    bool hasRunningActions() const;
    void update(float dt);

  private:
    struct Entry {
        Action* action = nullptr;
        Node* target = nullptr;
        bool removed = false;
    };
    std::vector<Entry> entries_;
    bool updating_ = false;
    void compact();
};

}  // namespace engine
