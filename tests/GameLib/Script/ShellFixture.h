#pragma once
// Shared setup of the shell tests: frames are real frames of the headless frame driver, as the
// host runs them, and every case starts without a timer manager and leaves none behind, so
// singletons never carry state from one case into the next.
//
// The order matters: creating or destroying a driver resets the director, which unschedules
// everything, so a manager alive at either moment would stop receiving frames. The driver is
// made before any manager exists and outlives the last one.

#include "GameLib/Game/Script/TimeManager.h"
#include "engine/core/Scheduler.h"
#include "engine/testing/FrameDriver.h"

#include <gtest/gtest.h>

#include <memory>

class ShellTest : public ::testing::Test {
protected:
    // Frames of 1/8 s: every sum of them is exact, so due times land on known frames.
    static constexpr float Dt = 0.125f;

    void SetUp() override
    {
        destroy_time_manager();
        engine::testing::FrameDriver::Options options;
        options.dt = Dt;
        options.echo = engine::LogCapture::Echo::Off;
        m_driver = std::make_unique<engine::testing::FrameDriver>(options);
    }
    void TearDown() override
    {
        destroy_time_manager();
        m_driver.reset();
    }

    static void destroy_time_manager()
    {
        if (TimeManager* manager = TimeManager::pInstance())
            manager->release();
    }

    engine::testing::FrameDriver& driver() { return *m_driver; }
    // One frame of `dt` seconds.
    void frame(float dt) { m_driver->run_frames(1, dt); }

private:
    std::unique_ptr<engine::testing::FrameDriver> m_driver;
};
