/*
 * Opens loopback sockets for tests that need a server that stays silent or a port that refuses;
 * both cases share one bind helper and differ in whether the socket then listens or is closed.
 */
#include "LocalWebServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int bind_loopback(int* port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 leaves the choice to the kernel, so getsockname has to read the number back.
    address.sin_port = 0;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return -1;
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    return fd;
}

} // namespace

SilentPort::SilentPort()
{
    m_fd = bind_loopback(&m_port);
    if (m_fd >= 0)
        ::listen(m_fd, 16);
}

SilentPort::~SilentPort()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int refused_port()
{
    int port = 0;
    int fd = bind_loopback(&port);
    if (fd >= 0)
        ::close(fd);
    return port;
}
