#include "GameLib/GameNet/socket/MLClientScoket.h"

#include "GameLib/GameNet/socket/NetLog.h"
#include "GameLib/Game/FV/FvAssert.h"

#include <cerrno>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

MLClientScoket::~MLClientScoket()
{
    sockClose();
}

bool MLClientScoket::sockInit()
{
    net_log("MLClientScoket::sockInit");
    sockClose();

    m_descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (m_descriptor < 0) {
        m_descriptor = -1;
        net_log("create socket failed");
        return false;
    }
    int flags = ::fcntl(m_descriptor, F_GETFL, 0);
    if (flags < 0 || ::fcntl(m_descriptor, F_SETFL, flags | O_NONBLOCK) < 0) {
        net_log("set unblocking failed");
        sockClose();
        return false;
    }
    int on = 1;
    if (::setsockopt(m_descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) < 0) {
        net_log("set nodelay failed");
        sockClose();
        return false;
    }
    return true;
}

bool MLClientScoket::sockConnect()
{
    net_log("MLClientScoket::sockConnect");
    FV_ASSERT(m_address.getPort() != 0, "connect to port 0");
    if (m_descriptor < 0 && !sockInit())
        return false;

    if (::connect(m_descriptor, m_address, static_cast<socklen_t>(m_address.getLength())) == 0)
        return true;
    return errno == EINPROGRESS;
}

SocketStatus MLClientScoket::sockIsConnected()
{
    if (m_descriptor < 0)
        return SocketStatusClosed;
    if (!sockIsSocketVaild(false))
        return SocketStatusConnecting;

    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(m_descriptor, SOL_SOCKET, SO_ERROR, &error, &length) < 0)
        return SocketStatusConnectFailed;
    if (error == ECONNREFUSED || error == ETIMEDOUT)
        return SocketStatusConnectFailed;
    // NOTE: any other pending error still counts as connected; it shows on the first read or
    // write, which is where the layers above expect connection trouble.
    return SocketStatusConnected;
}

bool MLClientScoket::sockIsSocketVaild(bool read)
{
    if (m_descriptor < 0)
        return false;
    pollfd entry { m_descriptor, static_cast<short>(read ? POLLIN : POLLOUT), 0 };
    if (::poll(&entry, 1, 0) <= 0)
        return false;
    // A hang-up or error makes the socket "ready": the next read or write reports it.
    return (entry.revents & (read ? POLLIN : POLLOUT)) != 0 || (entry.revents & (POLLHUP | POLLERR)) != 0;
}

int MLClientScoket::sockRead(char* buffer, int size)
{
    if (m_descriptor < 0)
        return -1;
    return static_cast<int>(::recv(m_descriptor, buffer, static_cast<std::size_t>(size), 0));
}

int MLClientScoket::sockWrite(const char* data, int size)
{
    if (m_descriptor < 0)
        return -1;
    // MSG_NOSIGNAL: a peer that closed must end the link with an error, not kill the process.
    return static_cast<int>(::send(m_descriptor, data, static_cast<std::size_t>(size), MSG_NOSIGNAL));
}

void MLClientScoket::sockDisconnect()
{
    net_log("MLClientScoket::sockDisconnect");
    sockClose();
}

void MLClientScoket::sockClose()
{
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
}
