/*
 * Tests two singleton bases that keep a pointer to the registered instance, and a set of bit mask
 * helpers. The typed tests run the same steps on both bases, with a registry trait supplying each
 * one's accessor and expected report text. Registration is static and outlasts a test, so each
 * singleton test deletes what it creates and ends with nothing registered; a leftover would upset
 * the next one.
 */
#include "GameLib/Game/FV/FvMask.h"
#include "GameLib/Game/FV/FvSingleton.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct Counter : FvSingleton<Counter> {
    int value { 0 };
};

struct Service {
    virtual ~Service() = default;
    virtual int answer() = 0;
};
// Has the interface and the registry as separate bases, so the call to answer() through
// InstanceBase() checks that the registered pointer leads back to the whole object.
struct ServiceBase : Service, FvSingletonBase<ServiceBase> {
    int answer() override { return 42; }
};

} // namespace

TEST(FvSingleton, instance_is_created_on_first_use_and_cleared_on_destruction)
{
    EXPECT_EQ(Counter::pInstance(), nullptr);
    Counter& counter = Counter::Instance();
    EXPECT_EQ(Counter::pInstance(), &counter);
    // Instance() made the object on the heap, and deleting it is what clears the registration.
    delete &counter;
    EXPECT_EQ(Counter::pInstance(), nullptr);
}

namespace {

// The two registries side by side: how a kind reads its registration and what its second
// registration reports (the report ends in the constructor's name).
template<typename T>
struct Registry;
template<>
struct Registry<Counter> {
    static constexpr const char* name = "FvSingleton";
    static Counter* registered() { return Counter::pInstance(); }
    static constexpr const char* report = " function:FvSingleton line:";
};
template<>
struct Registry<ServiceBase> {
    static constexpr const char* name = "FvSingletonBase";
    static ServiceBase* registered() { return ServiceBase::pInstanceBase(); }
    static constexpr const char* report = " function:FvSingletonBase line:";
};

template<typename T>
class Registration : public ::testing::Test {};
using Kinds = ::testing::Types<Counter, ServiceBase>;
// GoogleTest asks this for the suffix of each typed suite, so results read
// Registration/FvSingleton instead of Registration/0.
struct KindName {
    template<typename T>
    static std::string GetName(int) { return Registry<T>::name; }
};

} // namespace

TYPED_TEST_SUITE(Registration, Kinds, KindName);

TYPED_TEST(Registration, second_instance_reports_and_wins_and_the_old_one_does_not_clear_it)
{
    using R = Registry<TypeParam>;
    engine::LogCapture capture;
    auto* first = new TypeParam;
    EXPECT_EQ(capture.count(R::report), 0u);
    auto* second = new TypeParam;
    EXPECT_EQ(capture.count(R::report), 1u);
    // The total shows that the report is the only line logged.
    EXPECT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(R::registered(), second);
    // A destructor may clear the registration only while it still points to its own object; here
    // it points to `second`.
    delete first;
    EXPECT_EQ(R::registered(), second);
    delete second;
    EXPECT_EQ(R::registered(), nullptr);
}

TYPED_TEST(Registration, an_instance_outlived_by_a_later_registration_leaves_that_one_registered)
{
    using R = Registry<TypeParam>;
    engine::LogCapture capture;
    auto* old = new TypeParam;
    delete new TypeParam; // the newer one goes first and clears the registration
    // The registration becomes empty and does not fall back to `old`, although that object is
    // still alive.
    EXPECT_EQ(R::registered(), nullptr);
    auto* fresh = new TypeParam; // nothing registered: no report
    // This one report came from the temporary instance above, which was built while `old` was
    // registered.
    EXPECT_EQ(capture.count(R::report), 1u);
    delete old;
    EXPECT_EQ(R::registered(), fresh);
    delete fresh;
    EXPECT_EQ(R::registered(), nullptr);
}

TEST(FvSingletonBase, instance_base_reports_when_missing)
{
    engine::LogCapture capture;
    // A lookup through InstanceBase() with nothing registered returns null and logs a line, which
    // the count below expects.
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
    // The mask 0x1010 shares only 0x10 with 0x30; bit 0x20 is clear, so one common bit is enough.
    EXPECT_TRUE(FvMask::HasAny(mask, 0x30));
    FvMask::Del(mask, 0x1000);
    EXPECT_EQ(mask, 0x10u);
    EXPECT_FALSE(FvMask::HasAny(mask, 0x1000));
}
