#include "GameLib/Kernel/network/CCallMission.h"

#include "GameLib/Game/FV/FvAssert.h"

#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"

#include <algorithm>

namespace {
constexpr const char* kRetryKey = "CCallMission::retry";
}

CCallMission::CCallMission(std::string name, const char* url, int port)
    : CSocketMission(url, port)
    , m_kMissionName(std::move(name))
{
}

CCallMission::~CCallMission()
{
    cancelRetry();
    clearCall();
}

void CCallMission::addLinkCallFun(std::function<void()> fun)
{
    m_kLinkCallFun.push_back(std::make_unique<CallVoid>(std::move(fun)));
}

void CCallMission::addNetCall(std::function<void(void*, int)> fun, int subCmd)
{
    m_kNetCallFun.push_back(NetCall { subCmd, std::move(fun) });
}

void CCallMission::clearCall()
{
    m_kLinkCallFun.clear();
    cancelRetry();
}

bool CCallMission::start()
{
    if (isAlive())
        return true; // the queued call waits for the one being served
    if (m_bRetryPending || m_bConnecting)
        return true; // the attempt under way (or the waiting one) will serve it
    connectNow();
    return true;
}

void CCallMission::connectNow()
{
    m_bConnecting = true;
    CSocketMission::start();
}

void CCallMission::stop()
{
    if (m_kLinkCallFun.empty()) {
        CSocketMission::stop();
        return;
    }
    onEventTCPSocketLink();
}

bool CCallMission::onEventTCPSocketLink()
{
    engine::log_info(m_kMissionName + ":onEventTCPSocketLink");
    m_bConnecting = false;
    if (m_kLinkCallFun.empty())
        return true;
    // Taken off the queue before it runs: the call may queue or clear calls itself.
    std::unique_ptr<CallBase> call = std::move(m_kLinkCallFun.front());
    m_kLinkCallFun.pop_front();
    call->CallFun();
    return true;
}

bool CCallMission::onEventTCPSocketShut()
{
    engine::log_info(m_kMissionName + ":onEventTCPSocketShut");
    m_bConnecting = false;
    if (!m_kLinkCallFun.empty())
        retryLater();
    return true;
}

bool CCallMission::onEventTCPSocketError(int errorCode)
{
    engine::log_format(engine::LogLevel::Info, "%s:onEventTCPSocketError %d", m_kMissionName.c_str(), errorCode);
    m_bConnecting = false;
    if (!m_kLinkCallFun.empty())
        retryLater();
    return true;
}

bool CCallMission::onEventTCPSocketRead(int mainCmd, int subCmd, void* data, int dataSize)
{
    (void)mainCmd; // replies are matched by sub command alone
    engine::log_info(m_kMissionName + ":onEventTCPSocketRead");
    for (const NetCall& call : m_kNetCallFun) {
        if (call.iSubCmd == subCmd) {
            // The server serves again: a later failure starts over from the shortest delay. (A
            // link alone proves little: a server may accept and drop at once, again and again.)
            m_fRetryDelay = kFirstRetryDelay;
            // A copy: the handler may register or clear net calls while it runs.
            auto fun = call.kFun;
            if (fun)
                fun(data, dataSize);
            return true;
        }
    }
    FV_ASSERT_FAILED("");
    return false;
}

void CCallMission::retryLater()
{
    if (m_bRetryPending)
        return;
    m_bRetryPending = true;
    float delay = m_fRetryDelay;
    m_fRetryDelay = std::min(m_fRetryDelay * 2.0f, kMaxRetryDelay);
    engine::Scheduler::main().schedule(
        this, kRetryKey,
        [this](float) {
            m_bRetryPending = false;
            if (!m_kLinkCallFun.empty())
                connectNow();
        },
        delay, engine::Scheduler::Repeat::Once);
}

void CCallMission::cancelRetry()
{
    if (!m_bRetryPending)
        return;
    m_bRetryPending = false;
    engine::Scheduler::main().unschedule(this, kRetryKey);
}
