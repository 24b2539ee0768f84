/*
 * Turns accounts, server lists and notices into the byte payloads that go on the wire. A reply is
 * usually built by filling a zeroed record, passing its texts through put_text, and copying the
 * record's memory out with bytes_of, whole or only up to the end of the used part. Lists go
 * through arrays, which packs many records into each message. The functions keep no state between
 * calls.
 */
#include "server/logon/LogonReplies.h"

#include "GameLib/Kernel/network/TCPHead.h"
#include "GameLib/Platform/PFDefine/CMD_LogonServer.h"
#include "GameLib/Platform/PFDefine/PacketHelper.h"
#include "server/logon/GbkText.h"

#include <cstring>

namespace kqsrv::replies {

namespace {

constexpr std::size_t kMaxPayload = SOCKET_TCP_PAYLOAD;

// Copies the record's memory as it lies, so Record must be a plain struct laid out like the wire
// format. `size` may cut the tail off but must not exceed sizeof(Record); nothing checks it here.
template<typename Record>
Bytes bytes_of(const Record& record, std::size_t size = sizeof(Record))
{
    const auto* begin = reinterpret_cast<const std::uint8_t*>(&record);
    return Bytes(begin, begin + size);
}

// Converts before cutting, because field sizes count GBK bytes: ten common Chinese characters take
// 30 bytes in UTF-8 but 20 in GBK.
void put_text(char* field, std::size_t field_size, std::string_view utf8)
{
    text::copy_gbk_field(field, field_size, text::to_gbk(utf8));
}

// Packs as many whole records into a message as kMaxPayload holds. If 40 fit, 100 entries become
// messages of 40, 40 and 20; an empty list gives no message at all. A Record must fit one payload,
// since with per_message at 0 the loop would not advance.
template<typename Record, typename Entry, typename Fill>
std::vector<Bytes> arrays(const std::vector<Entry>& entries, Fill fill)
{
    constexpr std::size_t per_message = kMaxPayload / sizeof(Record);
    std::vector<Bytes> messages;
    for (std::size_t first = 0; first < entries.size(); first += per_message) {
        Bytes message;
        std::size_t last = std::min(entries.size(), first + per_message);
        for (std::size_t i = first; i < last; ++i) {
            // A fresh zeroed record for each entry: whatever `fill` leaves unset goes out as zero,
            // not as the previous entry's value.
            Record record {};
            fill(entries[i], record);
            Bytes one = bytes_of(record);
            message.insert(message.end(), one.begin(), one.end());
        }
        messages.push_back(std::move(message));
    }
    return messages;
}

} // namespace

Bytes logon_success(const Account& account)
{
    CMD_GP_LogonSuccess record {};
    record.faceId = account.face_id;
    record.userId = account.user_id;
    record.gameId = account.game_id;
    record.keptValue = account.kept_value;
    record.spreaderId = account.spreader_id;
    record.keptFlag = account.kept_flag;
    record.userScore = account.score;
    record.userInsure = account.insure;
    record.gender = account.gender;
    put_text(record.accounts, sizeof record.accounts, account.accounts);
    put_text(record.nickName, sizeof record.nickName, account.nickname);
    return bytes_of(record);
}

Bytes code_text(std::uint32_t code, std::string_view utf8)
{
    CMD_GP_OperateFailure record {};
    record.resultCode = code;
    put_text(record.describeString, sizeof record.describeString, utf8);
    // Sends the fixed part, the text and its zero, but not the unused rest of the field. The text
    // "abc" gives CMD_GP_Operate_FIXED + 4 bytes, an empty one CMD_GP_Operate_FIXED + 1.
    return bytes_of(record, CMD_GP_Operate_FIXED + std::strlen(record.describeString) + 1);
}

Bytes notice(std::string_view gbk)
{
    Bytes payload(CMD_GP_PublicNotice_FIXED, 0); // code 0: found
    // The text is GBK already, so it is only cut. The 1 taken off keeps a byte for the closing
    // zero, which makes kMaxPayload the largest possible result.
    std::string_view text = text::cut_gbk(gbk, kMaxPayload - CMD_GP_PublicNotice_FIXED - 1);
    payload.insert(payload.end(), text.begin(), text.end());
    payload.push_back(0);
    return payload;
}

std::vector<Bytes> kind_lists(const ServerList& list)
{
    return arrays<tagGameKind>(list.kinds, [](const GameKindEntry& kind, tagGameKind& record) {
        record.sortId = kind.sort_id;
        record.kindId = kind.kind_id;
        put_text(record.kindName, sizeof record.kindName, kind.name);
    });
}

std::vector<Bytes> server_lists(const ServerList& list)
{
    return arrays<tagGameServer>(list.servers, [](const GameServerEntry& server, tagGameServer& record) {
        record.kindId = server.kind_id;
        record.sortId = server.sort_id;
        record.serverId = server.server_id;
        record.serverType = server.server_type;
        record.serverPort = server.port;
        record.baseScore = server.base_score;
        record.onlineCount = server.online_count;
        put_text(record.serverAddr, sizeof record.serverAddr, server.address);
        put_text(record.serverName, sizeof record.serverName, server.name);
    });
}

Bytes user_individual(const Account& account, Audience audience)
{
    struct {
        CMD_GP_UserIndividual head;
        // Room for four tagged texts, as many as an Owner gets; Anyone gets three. Being a byte
        // array it follows `head` without padding, which lets both go out as one run of bytes.
        std::uint8_t tagged[4 * (4 + LEN_HEAD_HTTP)];
    } reply {};
    reply.head.userId = account.user_id;
    reply.head.starTotal = account.star_total;
    reply.head.starCount = account.star_count;
    CSendPacketHelper helper(reply.tagged, sizeof reply.tagged);
    auto add = [&](std::string_view utf8, std::size_t limit, std::uint16_t type) {
        // to_gbk returns a temporary, so the cut text is copied into a string of its own within
        // the same expression. The copy also supplies the closing zero that c_str() promises.
        std::string gbk(text::cut_gbk(text::to_gbk(utf8), limit));
        helper.AddPacket(gbk.c_str(), type);
    };
    add(account.head_url, LEN_HEAD_HTTP, DTP_GP_UI_HEAD_HTTP);
    add(account.last_ip, LEN_USER_IP, DTP_GP_UI_IP);
    if (audience == Audience::Owner)
        add(account.channel, LEN_CHANNEL, DTP_GP_UI_CHANNEL);
    add(account.location, LEN_LOCATION, DTP_GP_UI_LOCATION);
    // Only the head and the bytes the helper has filled are sent, not the whole buffer.
    return bytes_of(reply, sizeof reply.head + helper.GetDataSize());
}

Bytes account_info(const Account& account, std::string_view ip)
{
    CMD_GP_UserAccountInfo record {};
    record.faceId = account.face_id;
    record.userId = account.user_id;
    record.gameId = account.game_id;
    record.keptValue = account.kept_value;
    record.spreaderId = account.spreader_id;
    put_text(record.accounts, sizeof record.accounts, account.accounts);
    put_text(record.nickName, sizeof record.nickName, account.nickname);
    put_text(record.userIp, sizeof record.userIp, ip);
    record.userScore = account.score;
    record.userInsure = account.insure;
    record.gender = account.gender;
    return bytes_of(record);
}

} // namespace kqsrv::replies
