// Main 3, game records: a player's rooms (550) and one room with its hands (551). Neither reply
// has a failure form the client understands, so a request that may not be served closes the link.

#include "GameLib/Kernel/network/TCPHead.h"
#include "GameLib/Platform/PFDefine/CMD_LogonServer.h"
#include "server/logon/LogonLink.h"
#include "server/logon/LogonReplies.h"
#include "server/logon/LogonServer.h"

#include "engine/core/Log.h"

namespace kqsrv {

// Checks run from cheap to costly: link state, packet size, account and owner, and only then the
// query for the rooms. True is returned only once the reply has been handed to the session.
bool LogonServer::on_game_record_list(Session& session, const Packet& packet)
{
    LogonLink& link = link_for(session);
    if (!begin_call(session, link))
        return false;
    CMD_GP_QueryGameRecordList request;
    if (!read_exact(packet, request))
        return refuse(session, "a room-list request of %zu bytes", packet.payload.size());
    auto found = m_store->find_account(request.userId);
    if (found.is_error()) {
        engine::log_error(found.error().message);
        return refuse(session, "no storage for the room list");
    }
    // A missing account and one that belongs elsewhere end in the same refusal. The null test has
    // to stay first, because owns() is given the dereferenced account.
    if (!found.value() || !owns(link, *found.value()))
        return refuse(session, "the room list of user %u, who did not sign in from here", request.userId);
    // Two limits apply in turn: record_list_limit caps the rooms read from the store, then
    // SOCKET_TCP_PAYLOAD caps what goes into the reply. `omitted` counts only the rooms dropped by
    // the second.
    auto rooms = m_store->rooms_of_user(request.userId, m_config.settings.record_list_limit);
    if (rooms.is_error()) {
        engine::log_error(rooms.error().message);
        return refuse(session, "no storage for the room list");
    }
    std::size_t omitted = 0;
    auto reply = replies::room_list(rooms.value(), SOCKET_TCP_PAYLOAD, &omitted);
    if (omitted > 0)
        engine::log_format(engine::LogLevel::Info, "LOGON: room list of user %u: the %zu oldest rooms do not fit",
                           request.userId, omitted);
    session.send(MDM_GP_USER_SERVICE, SUB_GP_GAME_RECORD_LIST, reply);
    return true;
}

// Only a record id is taken from the request, so the right to see the room is worked out from its
// seats, after the room is loaded and before anything is sent.
bool LogonServer::on_game_record_total(Session& session, const Packet& packet)
{
    LogonLink& link = link_for(session);
    if (!begin_call(session, link))
        return false;
    CMD_GP_QueryGameRecordTotal request;
    if (!read_exact(packet, request))
        return refuse(session, "a room-detail request of %zu bytes", packet.payload.size());
    // The store takes a signed int, whose largest value is 0x7FFFFFFF. An id such as 0x80000000
    // would turn negative in the cast below, so it is treated like an id without a room.
    if (request.recordId > 0x7FFFFFFFu)
        return refuse(session, "room record %u does not exist", request.recordId);
    auto room = m_store->room(static_cast<int>(request.recordId));
    if (room.is_error()) {
        engine::log_error(room.error().message);
        return refuse(session, "no storage for the room detail");
    }
    if (!room.value())
        return refuse(session, "room record %u does not exist", request.recordId);
    // Only the players of the room see its hands.
    bool player = false;
    // One seat whose account belongs to this link is enough. A lookup error on a seat counts as no
    // match and the loop goes on, so an error can deny the room but never open it.
    for (const FinishedRoomPlayer& seat : room.value()->players) {
        auto account = m_store->find_account(seat.user_id);
        if (!account.is_error() && account.value() && owns(link, *account.value())) {
            player = true;
            break;
        }
    }
    if (!player)
        return refuse(session, "room record %u asked for by someone who did not play in it", request.recordId);
    std::size_t omitted = 0;
    auto reply = replies::room_detail(*room.value(), SOCKET_TCP_PAYLOAD, &omitted);
    if (!reply)
        return refuse(session, "room record %u does not fit one packet", request.recordId);
    if (omitted > 0)
        engine::log_format(engine::LogLevel::Info, "LOGON: room record %u: the %zu oldest hands do not fit",
                           request.recordId, omitted);
    session.send(MDM_GP_USER_SERVICE, SUB_GP_GAME_RECORD_TOTAL, *reply);
    return true;
}

} // namespace kqsrv
