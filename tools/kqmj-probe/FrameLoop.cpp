#include "tools/kqmj-probe/FrameLoop.h"

#include "engine/core/MainThreadQueue.h"
#include "engine/core/Ref.h"
#include "engine/core/Scheduler.h"

#include <algorithm>
#include <thread>

namespace kqprobe {

void run_frame(float dt)
{
    engine::MainThreadQueue::main().run_pending();
    engine::Scheduler::main().tick(dt);
    engine::ReleasePool::current().drain();
}

bool run_frames_until(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    // A stalled machine must not turn one frame into a connection time-out: frames longer than
    // this count as this long.
    constexpr float kLongestFrame = 0.1f;
    const Clock::time_point deadline = Clock::now() + timeout;
    Clock::time_point last = Clock::now();
    while (!done()) {
        Clock::time_point now = Clock::now();
        if (now >= deadline)
            return false;
        float dt = std::min(std::chrono::duration<float>(now - last).count(), kLongestFrame);
        last = now;
        run_frame(dt);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace kqprobe
