/*
 * Keeps a list of action and target pairs, steps each live one per update and drops them in two
 * stages: an entry is first flagged as removed, then erased by compact. During an update removals
 * only set the flag, so a step may stop actions without shifting the indices in use. Each entry
 * owns one reference, taken in addAction and given back in compact.
 */
#include "engine/action.h"

#include <algorithm>

namespace engine {

ActionManager& ActionManager::getInstance() {
    static ActionManager* manager = new ActionManager();
    return *manager;
}

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target) {
        return;
    }
    action->retain();
    entries_.push_back(Entry{action, target, false});
    action->startWithTarget(target);
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    for (Entry& entry : entries_) {
        if (entry.target == target) {
            entry.removed = true;
        }
    }
    if (!updating_) {
        compact();
    }
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    return static_cast<std::size_t>(std::count_if(
        entries_.begin(), entries_.end(),
        [target](const Entry& entry) { return entry.target == target && !entry.removed; }));
}

void ActionManager::update(float dt) {
    updating_ = true;
    // The count is fixed here, so an action added by a step first runs in the next update. Entries
    // are reached by index because such an addition may move the vector's storage.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
        if (entries_[i].removed) {
            continue;
        }
        Action* action = entries_[i].action;
        action->step(dt);
        if (action->isDone()) {
            entries_[i].removed = true;
        }
    }
    updating_ = false;
    compact();
}

void ActionManager::compact() {
    std::vector<Action*> finished;
    std::erase_if(entries_, [&finished](const Entry& entry) {
        if (entry.removed)
            finished.push_back(entry.action);
        return entry.removed;
    });
    // Released only after the erase: a release may destroy the action, and by then no entry points
    // to it.
    for (Action* action : finished) {
        action->release();
    }
}

bool ActionManager::hasRunningActions() const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [](const Entry& entry) { return !entry.removed; });
}

}  // namespace engine
