/*
 * Keeps a list of timed callbacks and walks it on each tick, calling those that are due. Removal
 * only marks an entry, and entries added during a tick wait in a side list, so the walk never
 * meets a list that changes under it. Once no tick is running, compact() frees the marked entries
 * and merges the side list into the main one.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

namespace engine {

struct Scheduler::Entry {
    const void* owner { nullptr };
    std::string key;
    std::shared_ptr<Callback> callback;
    float interval { 0.0f };
    float elapsed { 0.0f };
    Repeat repeat { Repeat::Forever };
    // Lookups, counting and ticks skip a marked entry from this moment on; compact() frees it
    // later.
    bool removed { false };
};

// Both are defined here because destroying the entry lists needs the complete Entry type, which
// the header only declares.
Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

Scheduler& Scheduler::main()
{
    static Scheduler* scheduler = new Scheduler; // lives as long as the process
    return *scheduler;
}

Scheduler::Entry* Scheduler::find(const void* owner, std::string_view key) const
{
    // The side list is searched too, so a schedule added during a tick can be found, replaced or
    // removed before its first run.
    for (const auto* list : { &m_entries, &m_added_during_tick }) {
        for (const auto& entry : *list) {
            if (!entry->removed && entry->owner == owner && entry->key == key)
                return entry.get();
        }
    }
    return nullptr;
}

void Scheduler::schedule(const void* owner, std::string_view key, Callback callback, float interval, Repeat repeat)
{
    if (interval < 0.0f)
        interval = 0.0f;
    if (Entry* existing = find(owner, key)) {
        // Replacing in place keeps the entry's position in the call order; a replacement made
        // during a tick goes to the end.
        if (m_busy == 0) {
            existing->callback = std::make_shared<Callback>(std::move(callback));
            existing->interval = interval;
            existing->elapsed = 0.0f;
            existing->repeat = repeat;
            return;
        }
        // Inside a tick the old entry may be running right now: retire it instead.
        existing->removed = true;
    }
    auto entry = std::make_unique<Entry>();
    entry->owner = owner;
    entry->key = std::string(key);
    entry->callback = std::make_shared<Callback>(std::move(callback));
    entry->interval = interval;
    entry->repeat = repeat;
    (m_busy ? m_added_during_tick : m_entries).push_back(std::move(entry));
}

void Scheduler::unschedule(const void* owner, std::string_view key)
{
    if (Entry* entry = find(owner, key)) {
        entry->removed = true;
        if (m_busy == 0)
            compact();
    }
}

void Scheduler::unschedule_all(const void* owner)
{
    for (auto* list : { &m_entries, &m_added_during_tick }) {
        for (auto& entry : *list) {
            if (entry->owner == owner)
                entry->removed = true;
        }
    }
    // Forgets the pause as well, so a new owner that gets the same address does not start out
    // paused.
    m_paused_owners.erase(owner);
    if (m_busy == 0)
        compact();
}

void Scheduler::unschedule_everything()
{
    for (auto* list : { &m_entries, &m_added_during_tick }) {
        for (auto& entry : *list)
            entry->removed = true;
    }
    m_paused_owners.clear();
    if (m_busy == 0)
        compact();
}

bool Scheduler::is_scheduled(const void* owner, std::string_view key) const
{
    return find(owner, key) != nullptr;
}

void Scheduler::pause_owner(const void* owner)
{
    m_paused_owners.insert(owner);
}

void Scheduler::resume_owner(const void* owner)
{
    m_paused_owners.erase(owner);
}

bool Scheduler::is_owner_paused(const void* owner) const
{
    return m_paused_owners.contains(owner);
}

void Scheduler::tick(float dt)
{
    // A counter, not a flag: if a callback calls tick() itself, compaction waits for the outermost
    // tick.
    ++m_busy;
    // Index walk: callbacks never change m_entries itself (additions go to the side list).
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        Entry& entry = *m_entries[i];
        // Paused entries are skipped before dt is added, so their clock stands still and continues
        // where it was after resuming.
        if (entry.removed || m_paused_owners.contains(entry.owner))
            continue;
        float passed = dt;
        // With interval 0.5 and dt 0.2, elapsed goes 0.2, 0.4, 0.6: the third tick calls with 0.6,
        // and the 0.1 over is dropped.
        if (entry.interval > 0.0f) {
            entry.elapsed += dt;
            if (entry.elapsed < entry.interval)
                continue;
            passed = entry.elapsed;
            entry.elapsed = 0.0f;
        }
        // Marked before the call, so a callback that schedules its own key again gets a new entry
        // and does not find this one.
        if (entry.repeat == Repeat::Once)
            entry.removed = true;
        // The callback may retire this entry or reschedule its key; keep it alive meanwhile
        // (a shared pointer copy, so an idle frame allocates nothing).
        std::shared_ptr<Callback> callback = entry.callback;
        (*callback)(passed);
    }
    --m_busy;
    if (m_busy == 0)
        compact();
}

void Scheduler::compact()
{
    // Must run only while m_busy is 0, since tick() holds references and an index into m_entries.
    // Merged entries go to the back in the order they were added.
    std::erase_if(m_entries, [](const auto& entry) { return entry->removed; });
    for (auto& entry : m_added_during_tick) {
        if (!entry->removed)
            m_entries.push_back(std::move(entry));
    }
    m_added_during_tick.clear();
}

std::size_t Scheduler::size() const
{
    std::size_t n = 0;
    for (const auto* list : { &m_entries, &m_added_during_tick }) {
        n += static_cast<std::size_t>(std::count_if(list->begin(), list->end(),
                                                    [](const auto& entry) { return !entry->removed; }));
    }
    return n;
}

} // namespace engine
