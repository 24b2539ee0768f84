#pragma once
// Shared setup of the shell tests: every case starts without a timer manager and leaves none
// behind, so singletons never carry state from one case into the next.

#include "GameLib/Game/Script/TimeManager.h"
#include "engine/core/Scheduler.h"

#include <gtest/gtest.h>

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override { destroy_time_manager(); }
    void TearDown() override { destroy_time_manager(); }

    static void destroy_time_manager()
    {
        if (TimeManager* manager = TimeManager::pInstance())
            manager->release();
    }

    // One frame of the whole engine loop, as the host runs it.
    static void frame(float dt) { engine::Scheduler::main().tick(dt); }
};
