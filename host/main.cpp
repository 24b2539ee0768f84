// Desktop host entry point. Runs the frame loop; headless when there is no display.

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Scheduler.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    int frames = 60;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = std::atoi(argv[++i]);
    }
    const char* display = std::getenv("DISPLAY");
    bool headless = display == nullptr || *display == '\0';
    engine::log_format(engine::LogLevel::Info, "HOST: starting (%s), %d frames", headless ? "headless" : "window",
                       frames);
    const float dt = 1.0f / 60.0f;
    for (int frame = 0; frame < frames; ++frame) {
        engine::MainThreadQueue::main().run_pending();
        engine::Scheduler::main().tick(dt);
    }
    engine::log_info("HOST: stopped");
    return 0;
}
