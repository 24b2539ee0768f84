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
    char reason[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    engine::log_format(engine::LogLevel::Warning, "LOGON: session %llu from %s: %s, closing",
                       static_cast<unsigned long long>(session.id()), session.peer().c_str(), reason);
    return false;
}

bool owns(const LogonLink& link, const Account& account)
{
    return !account.last_ip.empty() && account.last_ip == link.ip;
}

} // namespace kqsrv
