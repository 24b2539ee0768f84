#pragma once
// An IPv4 address and port, kept in network byte order inside the system's address record.

#include <netinet/in.h>
#include <string>
#include <sys/socket.h>

class MLClientInetAddress {
public:
    MLClientInetAddress();
    virtual ~MLClientInetAddress() = default;

    // Dotted-decimal text only (no host-name lookup); an unreadable text gives INADDR_NONE.
    void setIp(const char* ip);
    // A ready network-order value.
    void setIp(unsigned int ip);
    // Host order in, network order kept.
    void setPort(unsigned short port);

    std::string getIp() const;
    unsigned short getPort() const;
    int getLength() const { return static_cast<int>(sizeof m_address); }

    operator const sockaddr*() const { return reinterpret_cast<const sockaddr*>(&m_address); }
    operator sockaddr*() { return reinterpret_cast<sockaddr*>(&m_address); }

private:
    sockaddr_in m_address {};
};
