#include "GameLib/GameNet/socket/MLClientInetAddress.h"

#include <arpa/inet.h>

MLClientInetAddress::MLClientInetAddress()
{
    m_address.sin_family = AF_INET;
}

void MLClientInetAddress::setIp(const char* ip)
{
    // An unreadable text becomes INADDR_NONE, as the classic conversion gives: an attempt to it
    // fails at once. (0 would quietly dial this very machine.)
    in_addr parsed {};
    m_address.sin_addr.s_addr = (ip && inet_pton(AF_INET, ip, &parsed) == 1) ? parsed.s_addr : INADDR_NONE;
}

void MLClientInetAddress::setIp(unsigned int ip)
{
    m_address.sin_addr.s_addr = ip;
}

void MLClientInetAddress::setPort(unsigned short port)
{
    m_address.sin_port = htons(port);
}

std::string MLClientInetAddress::getIp() const
{
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &m_address.sin_addr, text, sizeof text);
    return text;
}

unsigned short MLClientInetAddress::getPort() const
{
    return ntohs(m_address.sin_port);
}
