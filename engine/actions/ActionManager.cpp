/*
 * Steps actions through one slot list per target, with an index from node address to entry.
 * Removal has two phases: retire() marks a slot and stops its action, then compact() erases marked
 * slots and the entries that are empty or unlinked. m_busy counts the walks in progress and holds
 * compaction back until the outermost one ends, so slot positions stay valid while action code
 * adds and removes. Actions added during update() are marked fresh and sit out the rest of that
 * walk.
 */
#include "engine/actions/ActionManager.h"

#include "engine/actions/Action.h"
#include "engine/core/Macros.h"
#include "engine/nodes/Node.h"

#include <algorithm>

namespace engine {

struct ActionManager::Slot {
    RefPtr<Action> action;
    bool removed { false };
    bool fresh { false }; // added during update(): waits for the next one
};

// Entries are held by pointer, so a reference to one survives growth of m_entries; only compact()
// frees them. The slots are held by value and do move when their vector grows.
struct ActionManager::TargetEntry {
    Node* target { nullptr }; // null once the entry is retired
    std::vector<Slot> slots;
    bool paused { false };
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager()
{
    remove_all_actions();
}

ActionManager& ActionManager::main()
{
    static ActionManager* manager = new ActionManager; // lives as long as the process
    return *manager;
}

// Uses the pointer only as a key and never reads the node behind it.
ActionManager::TargetEntry* ActionManager::find(const Node* target) const
{
    auto it = m_index.find(target);
    return it == m_index.end() ? nullptr : it->second;
}

ActionManager::TargetEntry& ActionManager::entry_for(Node* target)
{
    if (TargetEntry* entry = find(target))
        return *entry;
    auto entry = std::make_unique<TargetEntry>();
    entry->target = target;
    TargetEntry& result = *entry;
    m_entries.push_back(std::move(entry));
    m_index.emplace(target, &result);
    return result;
}

bool ActionManager::add_action(Action* action, Node* target, StartPaused paused)
{
    ENGINE_FAIL_IF(!action, false, "ACTION: no action to run");
    ENGINE_FAIL_IF(!target, false, "ACTION: no target for the action");
    // An action has a single target link, so a second start would overwrite the one its current
    // run depends on.
    ENGINE_FAIL_IF(action->is_running(), false, "ACTION: action already runs on a node");
    // Must be asked before entry_for(), which creates the missing entry.
    bool is_new = find(target) == nullptr;
    TargetEntry& entry = entry_for(target);
    if (is_new)
        entry.paused = paused == StartPaused::Yes;
    // Listed before it starts, so a lookup by tag made during start_with_target() already finds
    // it.
    entry.slots.push_back(Slot { RefPtr<Action>(action), false, m_updating });
    if (m_updating)
        m_has_fresh = true;
    action->start_with_target(target);
    return true;
}

// Marks the slot before calling stop(), so a nested removal of the same action returns early and
// stop() is not repeated. With m_busy at 0 the final compact() may free the entry itself: a caller
// must then leave at once, or raise m_busy first if it still needs the entry.
void ActionManager::retire(TargetEntry& entry, std::size_t index, Notify notify)
{
    Slot& slot = entry.slots[index];
    if (slot.removed)
        return;
    slot.removed = true;
    m_needs_compaction = true;
    // Keep the action alive through stop(): the slot may be erased by a nested compaction.
    RefPtr<Action> action = slot.action;
    // An action that has already stopped itself has no target and gets no second stop().
    if (notify == Notify::Yes && action->is_running())
        action->stop();
    if (m_busy == 0)
        compact();
}

void ActionManager::remove_action(Action* action)
{
    if (!action)
        return;
    // target() is null once an action has stopped, so the lookup goes by the node it was last
    // started on. For an action that never started this is null, which has no entry.
    TargetEntry* entry = find(action->original_target());
    if (!entry)
        return;
    for (std::size_t i = 0; i < entry->slots.size(); ++i) {
        if (!entry->slots[i].removed && entry->slots[i].action.get() == action) {
            retire(*entry, i, Notify::Yes);
            return;
        }
    }
}

void ActionManager::remove_action_by_tag(int tag, const Node* target)
{
    ENGINE_FAIL_IF_VOID(tag == Action::invalid_tag, "ACTION: invalid tag");
    TargetEntry* entry = find(target);
    if (!entry)
        return;
    for (std::size_t i = 0; i < entry->slots.size(); ++i) {
        if (!entry->slots[i].removed && entry->slots[i].action->tag() == tag) {
            retire(*entry, i, Notify::Yes);
            return;
        }
    }
}

void ActionManager::remove_all_actions_by_tag(int tag, const Node* target)
{
    ENGINE_FAIL_IF_VOID(tag == Action::invalid_tag, "ACTION: invalid tag");
    TargetEntry* entry = find(target);
    if (!entry)
        return;
    ++m_busy; // stop() may add or remove actions: keep the slots in place meanwhile
    // The size is read again on each pass, so an action with the same tag that a stop() adds to
    // this entry is removed too.
    for (std::size_t i = 0; i < entry->slots.size(); ++i) {
        if (!entry->slots[i].removed && entry->slots[i].action->tag() == tag)
            retire(*entry, i, Notify::Yes);
    }
    --m_busy;
    if (m_busy == 0)
        compact();
}

void ActionManager::remove_all_actions_from_target(const Node* target, Notify notify)
{
    TargetEntry* entry = find(target);
    if (!entry)
        return;
    // Unlink first: a node created at the same address meanwhile gets an entry of its own.
    m_index.erase(target);
    ++m_busy;
    for (std::size_t i = 0; i < entry->slots.size(); ++i)
        retire(*entry, i, notify);
    // A null target ends an update() walk over this entry, and lets compact() drop it without
    // erasing the index key, which may belong to a newer entry by now.
    entry->target = nullptr;
    m_needs_compaction = true;
    --m_busy;
    if (m_busy == 0)
        compact();
}

void ActionManager::remove_all_actions()
{
    ++m_busy;
    // Entries that a stop() call appends are reached by this same walk and emptied as well.
    for (std::size_t e = 0; e < m_entries.size(); ++e) {
        TargetEntry& entry = *m_entries[e];
        if (entry.target)
            m_index.erase(entry.target);
        for (std::size_t i = 0; i < entry.slots.size(); ++i)
            retire(entry, i, Notify::Yes);
        entry.target = nullptr;
    }
    m_needs_compaction = true;
    --m_busy;
    if (m_busy == 0)
        compact();
}

Action* ActionManager::get_action_by_tag(int tag, const Node* target) const
{
    ENGINE_FAIL_IF(tag == Action::invalid_tag, nullptr, "ACTION: invalid tag");
    const TargetEntry* entry = find(target);
    if (!entry)
        return nullptr;
    for (const Slot& slot : entry->slots) {
        if (!slot.removed && slot.action->tag() == tag)
            return slot.action.get();
    }
    return nullptr;
}

std::size_t ActionManager::number_of_running_actions_in_target(const Node* target) const
{
    const TargetEntry* entry = find(target);
    if (!entry)
        return 0;
    return static_cast<std::size_t>(
        std::count_if(entry->slots.begin(), entry->slots.end(), [](const Slot& slot) { return !slot.removed; }));
}

std::size_t ActionManager::number_of_running_actions() const
{
    std::size_t n = 0;
    // Goes through the index, so entries already unlinked from their target are not counted.
    for (const auto& [target, entry] : m_index)
        n += number_of_running_actions_in_target(target);
    return n;
}

void ActionManager::pause_target(const Node* target)
{
    if (TargetEntry* entry = find(target))
        entry->paused = true;
}

void ActionManager::resume_target(const Node* target)
{
    if (TargetEntry* entry = find(target))
        entry->paused = false;
}

bool ActionManager::is_target_paused(const Node* target) const
{
    const TargetEntry* entry = find(target);
    return entry && entry->paused;
}

void ActionManager::update(float dt)
{
    ENGINE_FAIL_IF_VOID(m_updating, "ACTION: update() called from inside an action");
    m_updating = true;
    // Stays raised until the last keep_target is released, since destroying that node may remove
    // actions and must not shrink the lists under the walk.
    ++m_busy;
    // Index walks throughout: entries and slots may be appended while actions run (appended
    // ones are fresh and skipped), never erased until the walk is over.
    for (std::size_t e = 0; e < m_entries.size(); ++e) {
        TargetEntry* entry = m_entries[e].get();
        if (!entry->target || entry->paused)
            continue;
        // An action may remove its own target; keep the node alive until its actions stepped.
        RefPtr<Node> keep_target(entry->target);
        for (std::size_t i = 0; i < entry->slots.size(); ++i) {
            // An action may have paused its target or removed all its actions; the slots after it
            // then get no step in this update.
            if (!entry->target || entry->paused)
                break;
            if (entry->slots[i].removed || entry->slots[i].fresh)
                continue;
            // The plain pointer stays valid through step(): even if the action is removed there,
            // its slot keeps the reference until compact().
            Action* action = entry->slots[i].action.get();
            action->step(dt);
            // The slot vector may have grown (reallocated) during step(): index again.
            if (!entry->slots[i].removed && action->is_done())
                retire(*entry, i, Notify::Yes);
        }
    }
    --m_busy;
    m_updating = false;
    if (m_busy == 0) {
        // With slots A and B, a C added by A's step lands at index 2 and is skipped by this walk.
        // Clearing its flag here lets the next update() step it.
        if (m_has_fresh) {
            m_has_fresh = false;
            for (auto& entry : m_entries) {
                for (Slot& slot : entry->slots)
                    slot.fresh = false;
            }
        }
        compact();
    }
}

void ActionManager::compact()
{
    if (!m_needs_compaction)
        return;
    // Cleared before anything is released, so that a removal made during the release can set it
    // again.
    m_needs_compaction = false;
    // Releasing an action may destroy nodes that remove their own actions: collect the dead
    // slots first, release them after the lists are consistent again.
    std::vector<RefPtr<Action>> dropped;
    for (auto& entry : m_entries) {
        for (Slot& slot : entry->slots) {
            if (slot.removed)
                dropped.push_back(std::move(slot.action));
        }
        std::erase_if(entry->slots, [](const Slot& slot) { return slot.removed; });
    }
    // An entry whose last action is gone is dropped even if its target lives on, and its paused
    // flag goes with it; the next add_action() sets that state afresh.
    std::erase_if(m_entries, [this](const std::unique_ptr<TargetEntry>& entry) {
        if (entry->target && !entry->slots.empty())
            return false;
        if (entry->target)
            m_index.erase(entry->target);
        return true;
    });
    // Keeps retire() calls made by destructors from compacting while dropped is being emptied; the
    // check below picks up what they marked.
    ++m_busy;
    dropped.clear();
    --m_busy;
    if (m_busy == 0 && m_needs_compaction)
        compact();
}

} // namespace engine
