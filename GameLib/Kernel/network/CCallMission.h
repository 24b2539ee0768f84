#pragma once
// A mission that runs requests one after the other over short-lived connections.
//
// A request queues a link call and calls start(). When the link is up the first queued call runs
// and sends its request; the reply is routed by its sub command to a net call; the handler
// reports to its sink and calls stop(), which runs the next queued call on the same link or, when
// none is left, closes the connection. Connection problems never reach the sink: while calls are
// queued the mission connects again, after a delay that starts at 0.5 s and doubles up to 8 s
// (frame time, through the engine's scheduler), so a dead server is not hammered every frame; a
// reply that reaches its handler brings the delay back to 0.5 s.

#include "GameLib/Kernel/network/CSocketMission.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CallBase {
public:
    virtual ~CallBase() = default;
    virtual void CallFun() = 0;
};

class CallVoid : public CallBase {
public:
    explicit CallVoid(std::function<void()> fun) : m_kFun(std::move(fun)) {}
    void CallFun() override
    {
        if (m_kFun)
            m_kFun();
    }

private:
    std::function<void()> m_kFun;
};

struct NetCall {
    int iSubCmd { 0 };
    std::function<void(void*, int)> kFun;
};

class CCallMission : public CSocketMission {
public:
    static constexpr float kFirstRetryDelay = 0.5f;
    static constexpr float kMaxRetryDelay = 8.0f;

    CCallMission(std::string name, const char* url, int port);
    ~CCallMission() override;

    void addLinkCallFun(std::function<void()> fun);
    void addNetCall(std::function<void(void*, int)> fun, int subCmd);
    void clearCall();

    bool start() override;
    void stop() override;

    bool onEventTCPSocketLink() override;
    bool onEventTCPSocketShut() override;
    bool onEventTCPSocketError(int errorCode) override;
    bool onEventTCPSocketRead(int mainCmd, int subCmd, void* data, int dataSize) override;

    const std::string& getName() const { return m_kMissionName; }
    std::size_t getQueuedCallCount() const { return m_kLinkCallFun.size(); }
    // Whether a reconnect is waiting for its delay, and the delay the next one will wait.
    bool isRetryPending() const { return m_bRetryPending; }
    float getNextRetryDelay() const { return m_fRetryDelay; }

private:
    void connectNow();
    void retryLater();
    void cancelRetry();

    std::string m_kMissionName;
    std::deque<std::unique_ptr<CallBase>> m_kLinkCallFun;
    std::vector<NetCall> m_kNetCallFun;
    float m_fRetryDelay { kFirstRetryDelay };
    bool m_bRetryPending { false };
    // An attempt is under way: a new request only joins the queue.
    bool m_bConnecting { false };
};
