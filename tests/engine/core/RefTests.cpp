/*
 * Counts destructor runs to pin down when reference-counted objects die. A new object starts with
 * one reference, which autorelease leaves to the current pool to give up, so the tests drain or
 * pop that pool before they expect destruction.
 */
#include "engine/core/Ref.h"

#include <gtest/gtest.h>

namespace {

struct Tracked : engine::Ref {
    explicit Tracked(int* destroyed) : m_destroyed(destroyed) {}
    ~Tracked() override { ++*m_destroyed; }
    int* m_destroyed;
};

// Releases another object from its destructor, the way a parent releases its children.
struct Holder : engine::Ref {
    // This retain pairs with the release in the destructor, so held must not be null.
    explicit Holder(engine::Ref* held) : m_held(held) { m_held->retain(); }
    ~Holder() override { m_held->release(); }
    engine::Ref* m_held;
};

} // namespace

TEST(Ref, autoreleased_object_lives_until_the_pool_drains)
{
    int destroyed = 0;
    auto* object = new Tracked(&destroyed);
    object->autorelease();
    EXPECT_EQ(destroyed, 0);
    engine::ReleasePool::current().drain();
    EXPECT_EQ(destroyed, 1);
}

TEST(Ref, retained_object_survives_the_drain)
{
    int destroyed = 0;
    auto* object = new Tracked(&destroyed);
    object->autorelease();
    engine::RefPtr<Tracked> keep(object);
    engine::ReleasePool::current().drain();
    EXPECT_EQ(destroyed, 0);
    // The drain gave up the creation reference; the one left belongs to keep.
    EXPECT_EQ(object->reference_count(), 1u);
    keep = nullptr;
    EXPECT_EQ(destroyed, 1);
}

TEST(Ref, weak_pointer_reads_null_after_destruction_and_outlives_the_object)
{
    int destroyed = 0;
    auto* object = new Tracked(&destroyed);
    engine::WeakPtr<Tracked> weak(object);
    engine::WeakPtr<Tracked> copy = weak;
    EXPECT_EQ(weak.get(), object);
    object->release();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_EQ(copy.get(), nullptr);
}

TEST(Ref, release_chain_inside_a_drain_is_complete)
{
    int destroyed = 0;
    auto* inner = new Tracked(&destroyed);
    auto* outer = new Holder(inner);
    // The count of inner went from 1 to 2 in Holder's constructor and drops back to 1 here.
    inner->release(); // the holder owns it now
    outer->autorelease();
    engine::ReleasePool::current().drain();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(engine::ReleasePool::current().size(), 0u);
}

TEST(Ref, nested_pool_drains_on_pop)
{
    int destroyed = 0;
    // The object joins the pushed pool, so pop alone must destroy it.
    engine::ReleasePool::push();
    (new Tracked(&destroyed))->autorelease();
    engine::ReleasePool::pop();
    EXPECT_EQ(destroyed, 1);
}
