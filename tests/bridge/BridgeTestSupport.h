#pragma once
// Shared setup of the bridge tests: a private writable directory and settings file per case,
// an empty bridge registry and main-thread queue, and a pump that runs what worker threads
// hand to the main thread until a condition holds.

#include "Bridge/HttpClientEx.h"
#include "Bridge/MCWebReq.h"
#include "Bridge/MissionWeiXin.h"
#include "Bridge/NativeRegistry.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/platform/Files.h"
#include "engine/platform/Settings.h"
#include "host/bridge/HostBridge.h"
#include "tests/engine/platform/TestFolder.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

// Runs main-thread work until `done` holds; false when the deadline passed first.
inline bool pump_until(const std::function<bool()>& done, std::chrono::seconds timeout = std::chrono::seconds(30))
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (engine::MainThreadQueue::main().run_pending() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fresh_test_folder();
        engine::Files::shared().set_writable_directory(m_folder + "writable/");
        engine::Settings::reset_shared(writable() + "settings.xml");
        engine::MainThreadQueue::main().clear();
        NativeRegistry::shared().clear();
        MCWebReq::instance().clearPending();
        HttpClientEx::getInstance()->setCaBundlePath("");
        MissionWeiXin::Instance().setOAuthRoot(MissionWeiXin::kDefaultOAuthRoot);
        MissionWeiXin::Instance().setMissionSink(nullptr);
    }

    void TearDown() override
    {
        auto* client = HttpClientEx::getInstance();
        client->cancelAll();
        EXPECT_TRUE(client->waitForTransfers(std::chrono::seconds(30)));
        engine::MainThreadQueue::main().clear();
        client->forgetPending();
        uninstall_host_bridge();
        MCWebReq::instance().clearPending();
        NativeRegistry::shared().clear();
        MissionWeiXin::Instance().setMissionSink(nullptr);
    }

    const std::string& folder() const { return m_folder; }
    std::string writable() const { return engine::Files::shared().writable_directory(); }

private:
    std::string m_folder;
};
