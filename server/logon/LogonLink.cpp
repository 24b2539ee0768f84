/*
 * Reduces a peer to its address, logs refusals and decides by address who owns an account.
 */
#include "server/logon/LogonLink.h"

#include "engine/core/Log.h"

namespace kqsrv {

std::string address_of(const std::string& peer)
{
    std::size_t colon = peer.rfind(':');
    return colon == std::string::npos ? peer : peer.substr(0, colon);
}

bool refuse(Session& session, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    refuse_session(session, "LOGON", format, args);
    va_end(args);
    return false;
}

bool owns(const LogonLink& link, const Account& account)
{
    // Without the first test, an account with no recorded address would match an empty link.ip.
    return !account.last_ip.empty() && account.last_ip == link.ip;
}

} // namespace kqsrv
