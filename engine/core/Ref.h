#pragma once
// Reference counting for engine objects.
//
// Ownership rule: a new object starts with one reference owned by its creator. The create()
// factories hand that reference to the current release pool (autorelease), so an object that
// nobody retains is freed when the pool drains at the end of the frame. A parent retains its
// children; RefPtr retains what it points at; WeakPtr never keeps an object alive and reads
// null once the object is gone.

#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

class Ref;

namespace detail {
// Shared between an object and its weak pointers; outlives the object while weak pointers exist.
struct WeakLink {
    Ref* object { nullptr };
    unsigned weak_count { 0 };
};
// Drops one weak reference; frees the link when it was the last and the object is gone.
void release_weak_link(WeakLink* link);
} // namespace detail

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    // Drops one reference; the object is destroyed when the count reaches zero.
    void release();
    // Releases once when the current release pool drains. Returns this.
    Ref* autorelease();
    unsigned reference_count() const { return m_reference_count; }

protected:
    Ref() = default;
    virtual ~Ref();

private:
    template<typename>
    friend class WeakPtr;
    detail::WeakLink* weak_link();

    unsigned m_reference_count { 1 };
    detail::WeakLink* m_weak_link { nullptr };
};

// Objects waiting for one deferred release. The engine drains the pool once per frame, after
// the scheduler and the actions ran. Pools nest: push() makes a new current pool.
class ReleasePool {
public:
    static ReleasePool& current();
    static void push();
    static void pop(); // drains and discards the current pool (never the outermost one)

    void add(Ref* object);
    // Releases every object added so far; objects added while draining wait for the next drain.
    void drain();
    std::size_t size() const { return m_objects.size(); }
    bool contains(const Ref* object) const;

private:
    std::vector<Ref*> m_objects;
};

// Strong pointer: retains on copy, releases on destruction.
template<typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* object) : m_ptr(object) { if (m_ptr) m_ptr->retain(); }
    RefPtr(const RefPtr& other) : RefPtr(other.m_ptr) {}
    RefPtr(RefPtr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    template<typename U>
    RefPtr(const RefPtr<U>& other) : RefPtr(other.get()) {}
    ~RefPtr() { if (m_ptr) m_ptr->release(); }

    RefPtr& operator=(RefPtr other) noexcept
    {
        std::swap(m_ptr, other.m_ptr);
        return *this;
    }

    // Takes over a reference the caller already owns (no retain).
    static RefPtr adopt(T* object)
    {
        RefPtr result;
        result.m_ptr = object;
        return result;
    }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    bool operator==(const RefPtr& other) const { return m_ptr == other.m_ptr; }
    bool operator==(const T* other) const { return m_ptr == other; }

private:
    T* m_ptr { nullptr };
};

// Weak pointer: null once the object is destroyed. Use it for anything kept across frames
// that must not keep the object alive (touch targets, callback targets).
template<typename T>
class WeakPtr {
public:
    WeakPtr() = default;
    WeakPtr(T* object) { reset(object); }
    WeakPtr(const WeakPtr& other) { assign(other.m_link); }
    WeakPtr& operator=(const WeakPtr& other)
    {
        if (this != &other) {
            detail::WeakLink* link = other.m_link;
            if (link)
                ++link->weak_count;
            drop();
            m_link = link;
        }
        return *this;
    }
    WeakPtr& operator=(T* object)
    {
        reset(object);
        return *this;
    }
    ~WeakPtr() { drop(); }

    T* get() const { return m_link ? static_cast<T*>(m_link->object) : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset(T* object = nullptr)
    {
        drop();
        if (object)
            assign(static_cast<Ref*>(object)->weak_link());
    }

private:
    void assign(detail::WeakLink* link)
    {
        m_link = link;
        if (m_link)
            ++m_link->weak_count;
    }
    void drop()
    {
        if (m_link)
            detail::release_weak_link(std::exchange(m_link, nullptr));
    }
    detail::WeakLink* m_link { nullptr };
};

} // namespace engine
