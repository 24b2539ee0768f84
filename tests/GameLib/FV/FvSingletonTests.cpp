#include "GameLib/Game/FV/FvMask.h"
#include "GameLib/Game/FV/FvSingleton.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct Counter : FvSingleton<Counter> {
    int value { 0 };
};

struct Service {
    virtual ~Service() = default;
    virtual int answer() = 0;
};
struct ServiceBase : Service, FvSingletonBase<ServiceBase> {
    int answer() override { return 42; }
};

} // namespace

TEST(FvSingleton, instance_is_created_on_first_use_and_cleared_on_destruction)
{
    EXPECT_EQ(Counter::pInstance(), nullptr);
    Counter& counter = Counter::Instance();
    EXPECT_EQ(Counter::pInstance(), &counter);
    delete &counter;
    EXPECT_EQ(Counter::pInstance(), nullptr);
}

TEST(FvSingleton, second_instance_reports_and_wins_and_the_old_one_does_not_clear_it)
{
    engine::LogCapture capture;
    auto* first = new Counter;
    auto* second = new Counter;
    EXPECT_EQ(capture.count("function:FvSingleton"), 1u);
    EXPECT_EQ(Counter::pInstance(), second);
    delete first;
    EXPECT_EQ(Counter::pInstance(), second);
    delete second;
    EXPECT_EQ(Counter::pInstance(), nullptr);
}

TEST(FvSingletonBase, instance_base_reports_when_missing)
{
    engine::LogCapture capture;
    EXPECT_EQ(ServiceBase::InstanceBase(), nullptr);
    EXPECT_EQ(capture.count("InstanceBase function:InstanceBase"), 1u);
    auto* service = new ServiceBase;
    EXPECT_EQ(ServiceBase::InstanceBase()->answer(), 42);
    delete service;
    EXPECT_EQ(ServiceBase::pInstanceBase(), nullptr);
}

TEST(FvMask, add_del_and_has_any)
{
    std::uint32_t mask = 0x1000;
    FvMask::Add(mask, 0x10);
    EXPECT_EQ(mask, 0x1010u);
    EXPECT_TRUE(FvMask::HasAny(mask, 0x30));
    FvMask::Del(mask, 0x1000);
    EXPECT_EQ(mask, 0x10u);
    EXPECT_FALSE(FvMask::HasAny(mask, 0x1000));
}
