#include "GameLib/Game/Script/TimeManager.h"

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Script/UtilityLog.h"
#include "engine/core/Macros.h"
#include "engine/core/Scheduler.h"

#include <algorithm>

namespace {
constexpr const char* kScheduleKey = "TimeManager::update";
}

TimeNode::~TimeNode()
{
    if (!m_bUsed)
        return;
    // Without a manager there is no timer left to remove; creating one here would only start
    // an idle per-frame hook (possibly during process teardown).
    if (TimeManager* manager = TimeManager::pInstance())
        manager->removeByPoint(this);
}

bool Time_CBInfo::callFun()
{
    // Read first: the callback may remove this very record.
    bool repeat = m_bRepeat;
    if (m_pOwner && m_pFun)
        (m_pOwner->*m_pFun)();
    return repeat;
}

TimeManager::TimeManager()
{
    engine::Scheduler::main().schedule(this, kScheduleKey, [this](float dt) { update(dt); }, 0.0f);
}

TimeManager::~TimeManager()
{
    engine::Scheduler::main().unschedule(this, kScheduleKey);
    std::vector<Time_CBInfoBase*> records;
    records.swap(m_kList);
    records.insert(records.end(), m_kEndedRecords.begin(), m_kEndedRecords.end());
    m_kEndedRecords.clear();
    m_kPendingCalls.clear();
    for (auto* info : records) {
        if (info != m_pCalling)
            delete info;
    }
}

void TimeManager::addRecord(Time_CBInfoBase* info, TimeNode* owner, float delay)
{
    info->m_iID = ++m_iIDCounter;
    info->m_dNextTime = m_dPastTime + delay;
    info->m_dInterval = delay;
    info->m_pOwner = owner;
    if (owner)
        owner->useTimeNode();
    m_kList.push_back(info);
}

Time_CBInfo* TimeManager::addCerterTimeCB(TIME_CB_FUN fun, TimeNode* owner, float delay, bool repeat)
{
    auto* info = new Time_CBInfo;
    info->m_bRepeat = repeat;
    info->m_pFun = fun;
    addRecord(info, owner, delay);
    return info;
}

template<typename Predicate>
void TimeManager::removeMatching(Predicate matches)
{
    // Take every match out first and destroy afterwards: destroying a record releases what its
    // function object holds, which may remove further timers.
    std::vector<Time_CBInfoBase*> removed;
    auto take = [&](std::vector<Time_CBInfoBase*>& records) {
        std::erase_if(records, [&](Time_CBInfoBase* info) {
            if (!matches(info))
                return false;
            removed.push_back(info);
            return true;
        });
    };
    take(m_kList);
    // A record that ended this frame still waits for its last call; removing it (its owner was
    // destroyed by an earlier callback, say) must cancel that call too.
    take(m_kEndedRecords);
    for (auto* info : removed)
        destroyRemoved(info);
}

void TimeManager::destroyRemoved(Time_CBInfoBase* info)
{
    utility::log("del Time CB %d", info->m_iID);
    std::replace(m_kPendingCalls.begin(), m_kPendingCalls.end(), info, static_cast<Time_CBInfoBase*>(nullptr));
    // A record removed from inside its own callback is freed once that callback has returned.
    if (info == m_pCalling) {
        m_bCallingRemoved = true;
        return;
    }
    delete info;
}

void TimeManager::removeByID(int id)
{
    removeMatching([id](const Time_CBInfoBase* info) { return info->m_iID == id; });
}

void TimeManager::removeByPoint(TimeNode* owner)
{
    removeMatching([owner](const Time_CBInfoBase* info) { return info->m_pOwner == owner; });
}

void TimeManager::removeByFun(TIME_CB_FUN fun, TimeNode* owner)
{
    removeMatching([fun, owner](const Time_CBInfoBase* info) {
        auto* member = dynamic_cast<const Time_CBInfo*>(info);
        return member && member->m_pOwner == owner && member->m_pFun == fun;
    });
}

void TimeManager::removeByPointAndTag(TimeNode* owner, int tag)
{
    FV_ASSERT(tag != 0, "");
    removeMatching([owner, tag](const Time_CBInfoBase* info) { return info->m_pOwner == owner && info->m_iTag == tag; });
}

void TimeManager::removeByTime_CBInfo(Time_CBInfoBase* info)
{
    if (!info)
        return;
    removeMatching([info](const Time_CBInfoBase* candidate) { return candidate == info; });
}

bool TimeManager::isUseRef(TimeNode* owner) const
{
    return std::any_of(m_kList.begin(), m_kList.end(), [owner](const Time_CBInfoBase* info) { return info->m_pOwner == owner; });
}

void TimeManager::update(float delta)
{
    ENGINE_FAIL_IF_VOID(m_bUpdating, "TIMER: update re-entered from a timer callback; ignored");
    m_bUpdating = true;
    m_dPastTime += delta;

    for (std::size_t i = 0; i < m_kList.size();) {
        Time_CBInfoBase* info = m_kList[i];
        if (info->m_dNextTime > m_dPastTime) {
            ++i;
            continue;
        }
        bool ended = info->m_dEndTime >= 0.0 && info->m_dEndTime <= m_dPastTime;
        if (ended) {
            m_kEndedRecords.push_back(info);
            m_kList.erase(m_kList.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            // Restart the period from this frame: a late timer does not catch up.
            info->m_dNextTime = m_dPastTime + info->m_dInterval;
            ++i;
        }
        m_kPendingCalls.push_back(info);
    }

    // By index: callbacks append registrations to m_kList only, and removals null entries here.
    for (std::size_t i = 0; i < m_kPendingCalls.size(); ++i) {
        Time_CBInfoBase* info = m_kPendingCalls[i];
        if (!info)
            continue;
        m_pCalling = info;
        m_bCallingRemoved = false;
        bool keep = info->callFun();
        m_pCalling = nullptr;
        if (m_bCallingRemoved) {
            delete info;
            continue;
        }
        if (!keep && m_kPendingCalls[i]) {
            // Only a record still in the list: an ended one is freed below, without a log line.
            if (std::find(m_kList.begin(), m_kList.end(), info) != m_kList.end())
                removeByTime_CBInfo(info);
        }
    }
    m_kPendingCalls.clear();

    std::vector<Time_CBInfoBase*> ended;
    ended.swap(m_kEndedRecords);
    for (auto* info : ended)
        delete info;
    m_bUpdating = false;
}
