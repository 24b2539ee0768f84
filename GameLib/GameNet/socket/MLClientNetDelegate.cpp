/*
 * Drives one client connection as a state machine that runSchedule steps once per frame. connect()
 * only starts an attempt; the pump polls it until it is up, refused or out of time, and then moves
 * bytes with runRead and runWrite. send() merely appends to m_outgoing, which runWrite drains.
 * Failures met in connect() or send() go through failLater and m_pendingErrors, so that their
 * event still comes from the pump. The status is updated before an event is raised, which lets
 * handlers call back into this object.
 */
#include "GameLib/GameNet/socket/MLClientNetDelegate.h"

#include "GameLib/GameNet/socket/NetLog.h"

#include "engine/core/Scheduler.h"

#include <cerrno>
#include <cstring>

MLClientNetDelegate::MLClientNetDelegate()
{
    m_outgoing.reserve(kBufferSize);
    // Resized rather than reserved, because reads write straight into data(). m_outgoing is only
    // reserved, since its size is the count of waiting bytes.
    m_incoming.resize(kBufferSize);
    m_pendingErrors.reserve(4);
    engine::Scheduler::main().schedule(this, "MLClientNetDelegate::runSchedule", [this](float dt) { runSchedule(dt); });
}

MLClientNetDelegate::~MLClientNetDelegate()
{
    engine::Scheduler::main().unschedule_all(this);
    m_socket.sockClose();
}

bool MLClientNetDelegate::connect()
{
    m_outgoing.clear();
    if (m_status == SocketStatusConnected || m_status == SocketStatusConnecting)
        return false;

    // The address is handed over at each attempt, so a setInetAddress() during an attempt takes
    // effect with the next one.
    m_socket.setAddress(m_address);
    if (!m_socket.sockConnect()) {
        // The layers above wait for exactly one outcome per attempt: give them one, from the pump
        // (reporting inside connect() would re-enter a caller that is still setting up).
        net_log("connect could not start");
        failLater(SocketStatusConnectFailed, SocketStatusConnectFailed);
        return false;
    }
    m_status = SocketStatusConnecting;
    m_elapsed = 0.0f;
    return true;
}

void MLClientNetDelegate::disconnect()
{
    if (m_status != SocketStatusConnected)
        return;
    m_socket.sockDisconnect();
    // Status and queue are settled before the event, so a handler may call connect() from inside
    // it.
    m_status = SocketStatusDisconnected;
    m_outgoing.clear();
    onDisconnected();
}

bool MLClientNetDelegate::send(const char* data, unsigned int size)
{
    if (size == 0 || data == nullptr || m_status != SocketStatusConnected)
        return false;
    // The cap is 262144 bytes: with 262000 waiting, 144 more are accepted, while 145 drop the link
    // and everything queued.
    if (m_outgoing.size() + size > kMaxOutgoing) {
        // The peer does not read: dropping the link beats growing without bound.
        net_log("outgoing queue full, dropping the link");
        failLater(SocketStatusClosed, 0);
        return false;
    }
    m_outgoing.insert(m_outgoing.end(), data, data + size);
    return true;
}

// The status changes now and only the event waits, so send() is refused and connect() allowed even
// before the failure is reported.
void MLClientNetDelegate::failLater(SocketStatus status, int code)
{
    m_socket.sockClose();
    m_status = status;
    m_outgoing.clear();
    m_pendingErrors.push_back(code);
}

void MLClientNetDelegate::runSchedule(float dt)
{
    engine::RefPtr<MLClientNetDelegate> keep_alive(this);

    if (!m_pendingErrors.empty()) {
        // Swap out first: a handler may start an attempt that queues a new failure.
        std::vector<int> errors;
        errors.swap(m_pendingErrors);
        for (int code : errors)
            onExceptionCaught(static_cast<SocketStatus>(code));
        m_pendingErrors.reserve(4);
        // A frame that reports failures does no socket work. An attempt started by a handler is
        // first polled on the next pump.
        return;
    }

    switch (m_status) {
    case SocketStatusConnected:
        // A handler may disconnect (or even reconnect) from inside a read: stop when the link
        // this loop started on is gone.
        while (m_status == SocketStatusConnected && m_socket.sockIsSocketVaild(true)) {
            if (!runRead())
                return;
        }
        // One write may take only part of the queue, so this repeats until the queue is empty or
        // the socket accepts no more.
        while (m_status == SocketStatusConnected && !m_outgoing.empty() && m_socket.sockIsSocketVaild(false)) {
            if (!runWrite())
                return;
        }
        break;
    case SocketStatusConnecting:
        switch (m_socket.sockIsConnected()) {
        case SocketStatusConnected:
            // Set before the event so that onConnected() can already send(). Those bytes leave on
            // the next pump, as this one ends here.
            m_status = SocketStatusConnected;
            onConnected();
            break;
        case SocketStatusConnectFailed:
            m_socket.sockClose();
            m_status = SocketStatusConnectFailed;
            onExceptionCaught(SocketStatusConnectFailed);
            break;
        case SocketStatusConnecting:
            // The check comes before the frame time is added. With the default 5 s and frames of
            // 0.5 s, the 11th pump sees 5.0 and goes on, and the 12th sees 5.5 and gives up.
            if (m_elapsed > m_timeout) {
                m_socket.sockDisconnect();
                m_status = SocketStatusDisconnected;
                m_elapsed = 0.0f;
                onConnectTimeout();
            } else {
                m_elapsed += dt;
            }
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

bool MLClientNetDelegate::runRead()
{
    int count = m_socket.sockRead(m_incoming.data(), kBufferSize);
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return false; // nothing after all: try again next frame, the link is fine
    // A count of 0 means the peer closed its side. It sets no errno, which is why the test above
    // looks at negative counts only.
    if (count <= 0) {
        m_socket.sockClose();
        m_status = SocketStatusClosed;
        m_outgoing.clear();
        onExceptionCaught(static_cast<SocketStatus>(-1));
        return false;
    }
    // The next read overwrites this buffer, so a handler must copy what it wants to keep. TCP
    // keeps no message borders: a call may bring part of a message or several at once.
    onMessageReceived(m_incoming.data(), static_cast<unsigned int>(count));
    return true;
}

bool MLClientNetDelegate::runWrite()
{
    int count = m_socket.sockWrite(m_outgoing.data(), static_cast<int>(m_outgoing.size()));
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return false;
    if (count < 0) {
        m_socket.sockClose();
        m_status = SocketStatusClosed;
        m_outgoing.clear();
        onExceptionCaught(SocketStatusClosed);
        return false;
    }
    // After a partial write the rest moves to the front: of 1000 bytes with 600 written, the last
    // 400 stay queued in order.
    m_outgoing.erase(m_outgoing.begin(), m_outgoing.begin() + count);
    return true;
}
