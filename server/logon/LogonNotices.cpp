// Main 3, notices and the remote configuration: one named text per request (500 -> 501 / 901).

#include "GameLib/Platform/PFDefine/CMD_LogonServer.h"
#include "server/logon/GbkText.h"
#include "server/logon/LogonLink.h"
#include "server/logon/LogonReplies.h"
#include "server/logon/LogonServer.h"

namespace kqsrv {

bool LogonServer::on_query_notice(Session& session, const Packet& packet)
{
    LogonLink& link = link_for(session);
    if (!begin_call(session, link))
        return false;
    CMD_GP_QueryNotice request;
    if (!read_exact(packet, request))
        return refuse(session, "a notice request of %zu bytes", packet.payload.size());
    // A key of the whole 32 bytes has no terminator.
    std::string_view key = text::field_text(request.key, sizeof request.key);
    if (const std::string* text = m_config.notices.find_gbk(key)) {
        session.send(MDM_GP_USER_SERVICE, SUB_GP_PUBLIC_NOTICE, replies::notice(*text));
        return true;
    }
    session.send(MDM_GP_USER_SERVICE, SUB_GP_OPERATE_FAILURE, replies::code_text(codes::kNoNotice, "公告不存在"));
    return true;
}

} // namespace kqsrv
