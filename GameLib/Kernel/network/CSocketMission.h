#pragma once
// A conversation partner of the logon server: owns one socket engine, knows the server's
// address and port and reacts to the engine's events (derived missions handle them).

#include "GameLib/Kernel/network/ISocketEngine.h"

class CSocketMission : public ISocketEngineSink {
public:
    // `url`: numeric IPv4 text; empty when null, cut to 259 characters.
    CSocketMission(const char* url, int port);
    ~CSocketMission() override;
    CSocketMission(const CSocketMission&) = delete;
    CSocketMission& operator=(const CSocketMission&) = delete;

    void setUrl(const char* url, int port);
    const char* getUrl() const { return m_szUrl; }
    int getPort() const { return m_nPort; }

    // Connects when not connected; on a live link runs onEventTCPSocketLink() at once. True.
    virtual bool start();
    virtual void stop();
    bool isAlive();
    bool send(int mainCmd, int subCmd);
    bool send(int mainCmd, int subCmd, void* data, int size);

    // The engine, for tests and tools that inspect the connection.
    ISocketEngine* getSocketEngine() const { return m_pSocketEngine; }

private:
    ISocketEngine* m_pSocketEngine { nullptr };
    char m_szUrl[260] {};
    int m_nPort { 0 };
};
