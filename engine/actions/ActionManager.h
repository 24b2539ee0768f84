#pragma once
// Runs the actions of every node, once per frame (the director calls update()).
//
// Per target, actions run in the order they were added. Targets can be paused as a whole (a
// node pauses its actions while it is outside the running tree).
//
// Re-entrancy: actions and their callbacks may add and remove actions, stop their own target's
// actions (their own included) and remove or destroy nodes. An action added during update()
// takes its first step in the next update(); one removed during update() is not stepped again.
//
// Ownership: the manager retains each action from add_action() until it is done or removed. It
// does not retain targets (a node removes its actions when it is destroyed); while a target's
// actions are being stepped the manager holds a reference to it.

#include "engine/nodes/Forward.h"

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class ActionManager {
public:
    enum class StartPaused { No, Yes };
    // Whether removal calls the action's stop() (always, except while the target is destroyed).
    enum class Notify { Yes, No };

    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // The process-wide manager that the director updates once per frame.
    static ActionManager& main();

    // Starts `action` on `target` now (start_with_target) and retains it. An action that is
    // already running is refused (false). `paused` applies when the target has no actions yet;
    // otherwise the target keeps its current pause state.
    bool add_action(Action* action, Node* target, StartPaused paused = StartPaused::No);

    void remove_action(Action* action);
    void remove_action_by_tag(int tag, const Node* target);
    void remove_all_actions_by_tag(int tag, const Node* target);
    void remove_all_actions_from_target(const Node* target, Notify notify = Notify::Yes);
    void remove_all_actions();

    // The first live action with that tag (in the order added), or null.
    Action* get_action_by_tag(int tag, const Node* target) const;
    std::size_t number_of_running_actions_in_target(const Node* target) const;
    std::size_t number_of_running_actions() const;

    // Pausing a target without actions has no lasting effect (see add_action's `paused`).
    void pause_target(const Node* target);
    void resume_target(const Node* target);
    bool is_target_paused(const Node* target) const;

    // Steps every live action of every target that is not paused by dt seconds.
    void update(float dt);

private:
    struct Slot;
    struct TargetEntry;

    TargetEntry* find(const Node* target) const;
    TargetEntry& entry_for(Node* target);
    void retire(TargetEntry& entry, std::size_t index, Notify notify);
    void compact();

    std::vector<std::unique_ptr<TargetEntry>> m_entries; // in the order targets first appeared
    std::unordered_map<const Node*, TargetEntry*> m_index;
    int m_busy { 0 };
    bool m_needs_compaction { false };
    bool m_has_fresh { false };
    bool m_updating { false };
};

} // namespace engine
