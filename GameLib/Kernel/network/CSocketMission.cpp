/*
 * Ties one socket engine to one server address: the constructor creates the engine and registers
 * this object as its sink. Calls pass straight through to the engine, and their outcomes come back
 * as sink events that derived missions handle.
 */
#include "GameLib/Kernel/network/CSocketMission.h"

#include <cstdio>

CSocketMission::CSocketMission(const char* url, int port)
    : m_pSocketEngine(ISocketEngine::create())
{
    m_pSocketEngine->setTCPValidate(false);
    m_pSocketEngine->setSocketEngineSink(this);
    setUrl(url, port);
}

CSocketMission::~CSocketMission()
{
    // The final disconnect must reach nobody: this object is half destroyed by now.
    m_pSocketEngine->setSocketEngineSink(nullptr);
    ISocketEngine::destory(m_pSocketEngine);
    m_pSocketEngine = nullptr;
}

void CSocketMission::setUrl(const char* url, int port)
{
    // Only stores the address: an open connection stays as it is, and the next connecting start()
    // uses the new one.
    std::snprintf(m_szUrl, sizeof m_szUrl, "%s", url ? url : "");
    m_nPort = port;
}

bool CSocketMission::start()
{
    if (!m_pSocketEngine->isAlive())
        return m_pSocketEngine->connect(m_szUrl, m_nPort);
    // No new link event will come from a connection already open, so it is raised by hand.
    onEventTCPSocketLink();
    return true;
}

void CSocketMission::stop()
{
    m_pSocketEngine->disconnect();
}

bool CSocketMission::isAlive()
{
    return m_pSocketEngine->isAlive();
}

bool CSocketMission::send(int mainCmd, int subCmd)
{
    return send(mainCmd, subCmd, nullptr, 0);
}

bool CSocketMission::send(int mainCmd, int subCmd, void* data, int size)
{
    return m_pSocketEngine->send(mainCmd, subCmd, data, size);
}
