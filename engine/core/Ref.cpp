#include "engine/core/Ref.h"

#include "engine/core/Macros.h"

#include <algorithm>

namespace engine {

void detail::release_weak_link(WeakLink* link)
{
    if (--link->weak_count == 0 && link->object == nullptr)
        delete link;
}

Ref::~Ref()
{
    if (m_weak_link) {
        m_weak_link->object = nullptr;
        if (m_weak_link->weak_count == 0)
            delete m_weak_link;
    }
}

void Ref::retain()
{
    ENGINE_VERIFY(m_reference_count > 0);
    ++m_reference_count;
}

void Ref::release()
{
    ENGINE_VERIFY(m_reference_count > 0);
    if (--m_reference_count == 0)
        delete this;
}

Ref* Ref::autorelease()
{
    ReleasePool::current().add(this);
    return this;
}

detail::WeakLink* Ref::weak_link()
{
    if (!m_weak_link)
        m_weak_link = new detail::WeakLink { this, 0 };
    return m_weak_link;
}

namespace {
std::vector<ReleasePool*>& pool_stack()
{
    // The outermost pool lives for the whole process (never destroyed, so objects autoreleased
    // during static teardown still find a pool).
    static auto* stack = new std::vector<ReleasePool*> { new ReleasePool };
    return *stack;
}
} // namespace

ReleasePool& ReleasePool::current()
{
    return *pool_stack().back();
}

void ReleasePool::push()
{
    pool_stack().push_back(new ReleasePool);
}

void ReleasePool::pop()
{
    auto& stack = pool_stack();
    ENGINE_VERIFY(stack.size() > 1);
    ReleasePool* pool = stack.back();
    stack.pop_back();
    pool->drain();
    delete pool;
}

void ReleasePool::add(Ref* object)
{
    m_objects.push_back(object);
}

void ReleasePool::drain()
{
    // A release may destroy an object whose destructor autoreleases others: those land in the
    // fresh list and wait for the next drain.
    std::vector<Ref*> objects;
    objects.swap(m_objects);
    for (Ref* object : objects)
        object->release();
}

bool ReleasePool::contains(const Ref* object) const
{
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

} // namespace engine
