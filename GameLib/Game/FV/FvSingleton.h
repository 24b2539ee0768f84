#pragma once
// Self-registering process-wide instances.
//
// FvSingleton<T> is mixed into T as an extra base: constructing a T registers it (a second one
// reports an assertion and replaces the first); destroying the registered instance clears the
// registration. Instance() creates a T on first use; pInstance() never creates.
// FvSingletonBase<T> does the same for abstract interfaces that a concrete class implements;
// InstanceBase() reports "InstanceBase" and returns null when nothing is registered.
//
// The registration is kept as a base-class pointer and converted to T* only on access, once
// the object is complete.

#include "GameLib/Game/FV/FvAssert.h"

template<typename T>
class FvSingleton {
public:
    static T& Instance()
    {
        if (!ms_pSingleton)
            new T();
        return *static_cast<T*>(ms_pSingleton);
    }
    static T* pInstance() { return ms_pSingleton ? static_cast<T*>(ms_pSingleton) : nullptr; }

    FvSingleton(const FvSingleton&) = delete;
    FvSingleton& operator=(const FvSingleton&) = delete;

protected:
    FvSingleton()
    {
        FV_ASSERT(!ms_pSingleton, "");
        ms_pSingleton = this;
    }
    ~FvSingleton()
    {
        // An older instance replaced by a newer one must not clear the newer registration.
        if (ms_pSingleton == this)
            ms_pSingleton = nullptr;
    }

private:
    static inline FvSingleton* ms_pSingleton = nullptr;
};

template<typename T>
class FvSingletonBase {
public:
    static T* InstanceBase()
    {
        FV_ASSERT(ms_pSingleton, "InstanceBase");
        return pInstanceBase();
    }
    static T* pInstanceBase() { return ms_pSingleton ? static_cast<T*>(ms_pSingleton) : nullptr; }

    FvSingletonBase(const FvSingletonBase&) = delete;
    FvSingletonBase& operator=(const FvSingletonBase&) = delete;

protected:
    FvSingletonBase()
    {
        FV_ASSERT(!ms_pSingleton, "");
        ms_pSingleton = this;
    }
    ~FvSingletonBase()
    {
        if (ms_pSingleton == this)
            ms_pSingleton = nullptr;
    }

private:
    static inline FvSingletonBase* ms_pSingleton = nullptr;
};
