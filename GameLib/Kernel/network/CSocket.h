#pragma once
// The connection used by the socket engine: an MLClientNetDelegate that forwards every event to
// its ISocketSink (not owned; events go nowhere while none is set).

#include "GameLib/GameNet/socket/MLClientNetDelegate.h"

class ISocketSink {
public:
    virtual ~ISocketSink() = default;
    virtual void onSocketLink() = 0;
    virtual void onSocketShut() = 0;
    virtual void onSocketTimeOut() = 0;
    virtual void onSocketError(int code) = 0;
    virtual void onSocketData(void* data, int size) = 0;
};

class CSocket : public MLClientNetDelegate {
public:
    // One reference, owned by the caller (held in an engine::RefPtr via adopt).
    CSocket() = default;

    // Shuts a live link first, then starts an attempt. Always 0: the outcome is an event.
    int connect(const char* ip, int port);
    void disconnect();
    // 1 when queued; -1 when not connected (nothing is queued before the link is up) or the
    // outgoing queue refused the bytes.
    int send(const char* data, int size);
    bool isAlive() const { return isConnected(); }
    void setSocketSink(ISocketSink* sink) { m_pSocketSink = sink; }

    void onMessageReceived(char* data, unsigned int size) override;
    void onConnected() override;
    void onConnectTimeout() override;
    void onDisconnected() override;
    void onExceptionCaught(SocketStatus code) override;

protected:
    ~CSocket() override = default;

private:
    const char* sinkText() const { return m_pSocketSink ? "no null" : "null"; }

    ISocketSink* m_pSocketSink { nullptr };
};
