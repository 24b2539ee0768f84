#pragma once
// Per-frame timers owned by objects.
//
// TimeManager keeps every live timer record in registration order and advances them in
// update(), which it registers with the engine's main scheduler (every frame) when it is
// created. The manager owns the records. Callers keep a returned record only to read its id or
// to set its tag right after registration; later they cancel by id, by owner, by member
// function and owner, by owner and tag, or by record.
//
// Timing (seconds on the manager's clock, the sum of all frame deltas):
// - a record first fires `interval` after its registration and then, if it repeats, every
//   `interval` counted from the frame it last fired in: a late frame gives one call, never a
//   burst of catch-up calls;
// - records due in the same frame are called in registration order;
// - a record with an end time is called one last time in the frame it ends, then dropped.
//
// Re-entrancy: callbacks may register and remove timers, their own included, and may destroy
// owners. A record registered during update() is first examined on the next frame; a record
// removed before its turn in the current frame is not called.
//
// Section index: TimeNode, Time_CBInfoBase / Time_CBInfo / Time_CBInfo2, TimeManager.

#include "GameLib/Game/FV/FvSingleton.h"
#include "engine/core/Ref.h"

#include <functional>
#include <type_traits>
#include <vector>

// Base of every object that owns timers. Destroying an owner that ever registered a timer
// removes all of its timers.
class TimeNode {
public:
    TimeNode() = default;
    TimeNode(const TimeNode&) = default;
    TimeNode& operator=(const TimeNode&) = default;
    virtual ~TimeNode();

    // Marks this object as a timer owner (the manager does it on every registration).
    void useTimeNode() { m_bUsed = true; }
    bool isTimeNodeUsed() const { return m_bUsed; }

private:
    bool m_bUsed { false };
};

// A member function of a timer owner, taking nothing and returning nothing.
using TIME_CB_FUN = void (TimeNode::*)();

// Converts a member function of a class derived from TimeNode into the stored form.
template<typename Owner>
    requires std::is_base_of_v<TimeNode, Owner>
TIME_CB_FUN TimeCBFun(void (Owner::*fun)())
{
    return static_cast<TIME_CB_FUN>(fun);
}

// One timer. callFun() answers true to keep the timer and false to remove it.
class Time_CBInfoBase {
public:
    Time_CBInfoBase() = default;
    Time_CBInfoBase(const Time_CBInfoBase&) = delete;
    Time_CBInfoBase& operator=(const Time_CBInfoBase&) = delete;
    virtual ~Time_CBInfoBase() = default;

    virtual bool callFun() = 0;

    double m_dEndTime { -1.0 };   // seconds on the manager's clock; negative = no end
    int m_iID { 0 };              // unique, from 1, never reused
    int m_iTag { 0 };             // free for the caller; used only by removeByPointAndTag
    double m_dNextTime { 0.0 };   // seconds on the manager's clock when the record is next due
    double m_dInterval { 0.0 };   // seconds: delay of the first call and period of the others
    TimeNode* m_pOwner { nullptr }; // not owned
};

// A member-function timer (addCerterTimeCB).
class Time_CBInfo : public Time_CBInfoBase {
public:
    // Calls the member function on the owner; answers the repeat flag read before the call.
    bool callFun() override;

    bool m_bRepeat { false };
    TIME_CB_FUN m_pFun { nullptr };
};

// A function-object timer with one stored argument (addCerterTimeCB1).
template<typename T>
class Time_CBInfo2 : public Time_CBInfoBase {
public:
    bool callFun() override { return m_kFun ? m_kFun(m_kArg) : false; }

    std::function<bool(T)> m_kFun;
    T m_kArg {};
};

class TimeManager : public engine::Ref, public FvSingleton<TimeManager> {
public:
    TimeManager();

    // A timer that calls owner->*fun after `delay` seconds and, when `repeat`, every `delay`
    // seconds after that (a delay of 0 with repeat calls it once per frame). No end time.
    Time_CBInfo* addCerterTimeCB(TIME_CB_FUN fun, TimeNode* owner, float delay, bool repeat);
    template<typename Owner>
        requires(std::is_base_of_v<TimeNode, Owner> && !std::is_same_v<Owner, TimeNode>)
    Time_CBInfo* addCerterTimeCB(void (Owner::*fun)(), std::type_identity_t<Owner>* owner, float delay, bool repeat)
    {
        return addCerterTimeCB(TimeCBFun(fun), static_cast<TimeNode*>(owner), delay, repeat);
    }

    // A timer that calls fun(arg) every `period` seconds until it answers false or, when
    // `endDelay` >= 0, until the frame `endDelay` seconds from now (it is called in that frame
    // too, so an end delay of 0 gives exactly one call).
    template<typename T>
    Time_CBInfo2<T>* addCerterTimeCB1(std::type_identity_t<std::function<bool(T)>> fun, TimeNode* owner,
                                      float period, T arg, float endDelay)
    {
        auto* info = new Time_CBInfo2<T>;
        info->m_kFun = std::move(fun);
        info->m_kArg = std::move(arg);
        info->m_dEndTime = endDelay < 0.0f ? static_cast<double>(endDelay) : m_dPastTime + endDelay;
        addRecord(info, owner, period);
        return info;
    }

    void removeByID(int id);
    void removeByPoint(TimeNode* owner);
    // Member-function timers of that owner and function; function-object timers never match.
    void removeByFun(TIME_CB_FUN fun, TimeNode* owner);
    template<typename Owner>
        requires(std::is_base_of_v<TimeNode, Owner> && !std::is_same_v<Owner, TimeNode>)
    void removeByFun(void (Owner::*fun)(), std::type_identity_t<Owner>* owner)
    {
        removeByFun(TimeCBFun(fun), static_cast<TimeNode*>(owner));
    }
    // A tag of 0 is reported (it is every untagged timer's tag) and then applied anyway.
    void removeByPointAndTag(TimeNode* owner, int tag);
    // Compares the pointer only, so a record that is already gone is harmless; null is ignored.
    void removeByTime_CBInfo(Time_CBInfoBase* info);

    bool isUseRef(TimeNode* owner) const;
    float getPastTime() const { return static_cast<float>(m_dPastTime); }
    // Live timers (for tests and statistics).
    std::size_t timerCount() const { return m_kList.size(); }

    // The per-frame step; delta in seconds.
    void update(float delta);

protected:
    ~TimeManager() override;

private:
    void addRecord(Time_CBInfoBase* info, TimeNode* owner, float delay);
    template<typename Predicate>
    void removeMatching(Predicate matches);
    void destroyRemoved(Time_CBInfoBase* info);

    int m_iIDCounter { 0 };
    double m_dPastTime { 0.0 };
    std::vector<Time_CBInfoBase*> m_kList;         // live records, registration order
    std::vector<Time_CBInfoBase*> m_kPendingCalls; // due this frame; null = removed meanwhile
    std::vector<Time_CBInfoBase*> m_kEndedRecords; // ended this frame, awaiting their last call
    Time_CBInfoBase* m_pCalling { nullptr };       // the record whose callFun() is running
    bool m_bCallingRemoved { false };
    bool m_bUpdating { false };
};
