#pragma once
// One client TCP connection: a small state machine, an outgoing queue, a receive buffer and the
// per-frame pump. There are no network threads: the engine's scheduler runs the pump once per
// frame on the main thread and every event is delivered from inside it (a local disconnect
// reports at once, inside disconnect()).
//
// Each connect() that starts an attempt ends in exactly one event: onConnected,
// onConnectTimeout or onExceptionCaught(4) (also when the attempt cannot even start: that
// failure is reported from the next pump). A link ends in a local disconnect (onDisconnected)
// or onExceptionCaught(-1) (read failed or the peer closed) or onExceptionCaught(0) (write
// failed or the outgoing queue passed its cap).
//
// Ownership: reference counted (engine::Ref). The pump keeps the object alive while it runs, so
// a handler may drop the last reference from inside an event.

#include "GameLib/GameNet/socket/MLClientInetAddress.h"
#include "GameLib/GameNet/socket/MLClientScoket.h"
#include "GameLib/GameNet/socket/SocketStatus.h"

#include "engine/core/Ref.h"

#include <cstddef>
#include <vector>

class MLClientNetDelegate : public engine::Ref {
public:
    // Bytes read per receive, and the outgoing queue's initial room.
    static constexpr int kBufferSize = 20480;
    // The outgoing queue grows past kBufferSize up to this; beyond it the link is dropped.
    static constexpr std::size_t kMaxOutgoing = 256 * 1024;

    virtual void onMessageReceived(char* data, unsigned int size) = 0;
    virtual void onConnected() {}
    virtual void onConnectTimeout() {}
    virtual void onDisconnected() {}
    virtual void onExceptionCaught(SocketStatus code) { (void)code; }

    // Starts an attempt to the address; false when one is pending or a link is up.
    bool connect();
    // Only when connected: closes and reports onDisconnected() before returning.
    void disconnect();
    // Queues bytes behind the waiting ones; they leave on a later pump. Ignored unless connected.
    // False when nothing was queued.
    bool send(const char* data, unsigned int size);

    void setInetAddress(const MLClientInetAddress& address) { m_address = address; }
    const MLClientInetAddress& getInetAddress() const { return m_address; }
    // Connection time-out in seconds of frame time.
    void setSoTimeout(float seconds) { m_timeout = seconds; }
    float getSoTimeout() const { return m_timeout; }
    SocketStatus getStatus() const { return m_status; }
    bool isConnected() const { return m_status == SocketStatusConnected; }
    // Bytes waiting to be written.
    std::size_t getOutgoingLength() const { return m_outgoing.size(); }

    // The per-frame pump (scheduled at construction, interval 0).
    void runSchedule(float dt);

protected:
    MLClientNetDelegate();
    ~MLClientNetDelegate() override;

private:
    bool runRead();
    bool runWrite();
    // Closes the descriptor now and reports `code` from the next pump.
    void failLater(SocketStatus status, int code);

    float m_elapsed { 0.0f };
    float m_timeout { 5.0f };
    std::vector<char> m_outgoing;
    MLClientInetAddress m_address;
    MLClientScoket m_socket;
    std::vector<char> m_incoming;
    SocketStatus m_status { SocketStatusClosed };
    // Failures found outside the pump, reported by the next one (error codes, in order).
    std::vector<int> m_pendingErrors;
};
