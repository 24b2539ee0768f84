#pragma once
// The engine's per-frame work without a window: the main scheduler (socket pumps, timers, call
// mission retries), the main-thread queue and the release pool, driven by the wall clock.

#include <chrono>
#include <functional>

namespace kqprobe {

// One frame of `dt` seconds.
void run_frame(float dt);

// Runs frames (about 1 ms apart, each with the real time since the last one) until `done`
// answers true or `timeout` has passed; true when done.
bool run_frames_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);

} // namespace kqprobe
