#pragma once
// Per-frame and interval callbacks.
//
// A schedule belongs to an owner (any address: a node, a manager) and has a key; (owner, key)
// is unique. Owners can be paused as a whole (a node pauses its schedules while it is outside
// the running tree). Safe re-entrancy: callbacks may add and remove schedules, their own
// included. A schedule added during tick() first runs on the next tick; one removed during
// tick() is not called again, not even later in the same tick.
//
// Timing: interval 0 runs every tick with that tick's dt. An interval > 0 accumulates dt and
// runs once the accumulated time reaches the interval, passing the accumulated time, then
// restarts from 0 (a long frame gives one call, never a burst of catch-up calls).

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace engine {

class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    enum class Repeat { Forever, Once };

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // The process-wide scheduler that the director ticks once per frame.
    static Scheduler& main();

    // Scheduling an existing (owner, key) replaces its callback and interval and restarts its
    // clock. interval in seconds, 0 = every frame. With Repeat::Once the schedule is removed
    // after its first call.
    void schedule(const void* owner, std::string_view key, Callback callback, float interval = 0.0f,
                  Repeat repeat = Repeat::Forever);
    void unschedule(const void* owner, std::string_view key);
    void unschedule_all(const void* owner);
    void unschedule_everything();
    bool is_scheduled(const void* owner, std::string_view key) const;

    void pause_owner(const void* owner);
    void resume_owner(const void* owner);
    bool is_owner_paused(const void* owner) const;

    // Advances every schedule that is live and not paused, in the order they were added.
    void tick(float dt);

    // Live schedules (for tests and statistics).
    std::size_t size() const;

private:
    struct Entry;
    Entry* find(const void* owner, std::string_view key) const;
    void compact();

    std::vector<std::unique_ptr<Entry>> m_entries;
    std::vector<std::unique_ptr<Entry>> m_added_during_tick;
    std::unordered_set<const void*> m_paused_owners;
    int m_busy { 0 };
};

} // namespace engine
