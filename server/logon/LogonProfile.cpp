// Main 3, the player's own data: profile query (302 -> 301), account info (304) and profile
// changes (303 -> 900 / 901).

#include "GameLib/Platform/PFDefine/CMD_LogonServer.h"
#include "server/logon/GbkText.h"
#include "server/logon/LogonLink.h"
#include "server/logon/LogonReplies.h"
#include "server/logon/LogonServer.h"
#include "server/logon/PasswordHash.h"

#include "engine/core/Log.h"

#include <optional>

namespace kqsrv {

namespace {

// Answers the request with a failure but keeps the connection: the handlers pass this true on,
// whereas refuse gives false and closes the link.
bool send_failure(Session& session, std::uint32_t code, const char* text)
{
    session.send(MDM_GP_USER_SERVICE, SUB_GP_OPERATE_FAILURE, replies::code_text(code, text));
    return true;
}

// The storage error goes to the log only; the client gets a general text and kBusy.
bool send_busy(Session& session, const engine::Error& error)
{
    engine::log_error(error.message);
    return send_failure(session, codes::kBusy, "服务器繁忙，请稍后再试");
}

// The texts of a change request, as received (not yet cleaned).
struct ChangeTexts {
    // The views point into the packet's payload, so they must be copied before anything outlives
    // the handler. An unset member means the entry was not sent, which differs from an entry with
    // an empty text.
    std::optional<std::string_view> nickname;
    std::optional<std::string_view> head_url;
    std::optional<std::string_view> location;
};

// Walks the tagged area strictly: every entry must lie inside the area, carry a type, and a
// text the record's field can hold. Types this server does not change are passed over.
bool read_change_texts(std::span<const std::uint8_t> area, ChangeTexts& texts, const char*& problem)
{
    std::size_t at = 0;
    while (at < area.size()) {
        // at never exceeds area.size(), so the subtraction cannot wrap. Fewer bytes than one
        // header at the end make the whole request fail.
        if (area.size() - at < sizeof(tagDataDescribe)) {
            problem = "a cut tagged entry";
            return false;
        }
        tagDataDescribe describe;
        std::memcpy(&describe, area.data() + at, sizeof describe);
        at += sizeof describe;
        // The size is compared with what is left behind the header: with 10 bytes left, a
        // wDataSize of 12 is refused and 10 ends the area exactly.
        if (describe.wDataType == 0 || describe.wDataSize > area.size() - at) {
            problem = "a tagged entry without a type or past the end";
            return false;
        }
        std::string_view data(reinterpret_cast<const char*>(area.data() + at), describe.wDataSize);
        at += describe.wDataSize;
        struct Known {
            std::uint16_t type;
            std::size_t limit;
            std::optional<std::string_view>* target;
        };
        const Known known[] = {
            { DTP_GP_UI_NICKNAME, LEN_NICKNAME, &texts.nickname },
            { DTP_GP_UI_HEAD_HTTP, LEN_HEAD_HTTP, &texts.head_url },
            { DTP_GP_UI_LOCATION, LEN_LOCATION, &texts.location },
        };
        // An unknown type matches no row and leaves texts as it was. If a type is sent twice, the
        // later text replaces the earlier one.
        for (const Known& entry : known) {
            if (entry.type != describe.wDataType)
                continue;
            if (data.size() > entry.limit) {
                problem = "a text longer than its field";
                return false;
            }
            *entry.target = data;
        }
    }
    return true;
}

bool is_web_address(std::string_view address)
{
    return address.starts_with("http://") || address.starts_with("https://");
}

} // namespace

bool LogonServer::on_query_individual(Session& session, const Packet& packet)
{
    LogonLink& link = link_for(session);
    if (!begin_call(session, link))
        return false;
    CMD_GP_QueryIndividual request;
    if (!read_exact(packet, request))
        return refuse(session, "a profile query of %zu bytes", packet.payload.size());
    auto found = m_store->find_account(request.userId);
    if (found.is_error())
        return send_busy(session, found.error());
    // Two levels are told apart: found.is_error() is a storage failure, an empty value a user id
    // that does not exist.
    if (!found.value())
        return send_failure(session, codes::kUnknownUser, "用户不存在");
    const Account& account = *found.value();
    // A player who is not the owner still gets a profile, unlike in on_query_account_info; the
    // audience tells user_individual whom it is for.
    auto audience = owns(link, account) ? replies::Audience::Owner : replies::Audience::Anyone;
    session.send(MDM_GP_USER_SERVICE, SUB_GP_USER_INDIVIDUAL, replies::user_individual(account, audience));
    return true;
}

bool LogonServer::on_query_account_info(Session& session, const Packet& packet)
{
    LogonLink& link = link_for(session);
    if (!begin_call(session, link))
        return false;
    CMD_GP_QueryAccountInfo request;
    if (!read_exact(packet, request))
        return refuse(session, "an account-info query of %zu bytes", packet.payload.size());
    auto found = m_store->find_account(request.userId);
    if (found.is_error())
        return send_busy(session, found.error());
    if (!found.value())
        return send_failure(session, codes::kUnknownUser, "用户不存在");
    if (!owns(link, *found.value())) {
        engine::log_format(engine::LogLevel::Warning, "LOGON: %s asked for the account info of user %u",
                           link.ip.c_str(), request.userId);
        return send_failure(session, codes::kSignInAgain, "请重新登录");
    }
    // owns has passed, so link.ip equals the account's last_ip here.
    session.send(MDM_GP_USER_SERVICE, SUB_GP_QUERY_ACCOUNTINFO, replies::account_info(*found.value(), link.ip));
    return true;
}

// Works in two stages. The handler checks the request, the owner and the new texts and fetches the
// stored hash; off_loop then gets the password check and a second step that stores the change and
// answers. A request that fails an early check therefore costs no hashing.
bool LogonServer::on_modify_individual(Session& session, const Packet& packet)
{
    LogonLink& link = link_for(session);
    if (!begin_call(session, link))
        return false;
    // The tagged area varies in length, so read_exact does not fit. The lower bound keeps the
    // memcpy and the subspan below inside the payload.
    if (packet.payload.size() < sizeof(CMD_GP_ModifyIndividual)
        || packet.payload.size() > sizeof(CMD_GP_ModifyIndividual) + LEN_MODIFY_TAGGED)
        return refuse(session, "a profile change of %zu bytes", packet.payload.size());
    CMD_GP_ModifyIndividual request;
    std::memcpy(&request, packet.payload.data(), sizeof request);
    bool password_ended = false;
    std::string_view password = text::field_text(request.password, sizeof request.password, &password_ended);
    if (!password_ended)
        return refuse(session, "a profile change with an unterminated password");
    ChangeTexts texts;
    const char* problem = "";
    if (!read_change_texts(packet.payload.subspan(sizeof request), texts, problem))
        return refuse(session, "a profile change with %s", problem);

    std::uint32_t user_id = request.userId;
    auto found = m_store->find_account(user_id);
    if (found.is_error())
        return send_busy(session, found.error());
    if (!found.value())
        return send_failure(session, codes::kUnknownUser, "用户不存在");
    // The address first: a stranger's request costs no password check.
    if (!owns(link, *found.value())) {
        engine::log_format(engine::LogLevel::Warning, "LOGON: %s tried to change the profile of user %u",
                           link.ip.c_str(), user_id);
        return send_failure(session, codes::kSignInAgain, "请重新登录");
    }

    ProfileChange change;
    change.gender = request.gender;
    if (texts.nickname) {
        // The limit of LEN_NICKNAME - 1 GBK bytes leaves room for a closing zero. Cleaning can
        // empty the text, for instance when it holds only control characters, so the test for
        // empty follows it.
        std::string nickname = text::cut_utf8_for_gbk(text::clean_utf8(*texts.nickname), LEN_NICKNAME - 1);
        if (nickname.empty())
            return send_failure(session, codes::kBadText, "昵称不能为空");
        change.nickname = std::move(nickname);
    }
    if (texts.head_url) {
        // Other players' clients download it: only web addresses, and whole (never cut).
        std::string address = text::clean_utf8(*texts.head_url);
        // An address that cleaning would alter, through a control character or an invalid byte, is
        // refused instead of repaired, since the repaired one would name something else.
        if (address != *texts.head_url || !is_web_address(address) || address.size() >= LEN_HEAD_HTTP)
            return send_failure(session, codes::kBadText, "头像地址不正确");
        change.head_url = std::move(address);
    }
    // A location may end up empty and is still passed on, unlike a nickname.
    if (texts.location)
        change.location = text::cut_utf8_for_gbk(text::clean_utf8(*texts.location), LEN_LOCATION - 1);

    // The hash comes from a second lookup after find_account, so a missing user is answered here
    // too.
    auto stored = m_store->password_hash(user_id);
    if (stored.is_error())
        return send_busy(session, stored.error());
    if (!stored.value())
        return send_failure(session, codes::kUnknownUser, "用户不存在");
    // Shared by both steps, because this function has returned before the answer is due. It starts
    // false, so the password counts as wrong until verify_password says otherwise. The password is
    // copied for the same reason: its view points into the local request.
    auto verified = std::make_shared<bool>(false);
    off_loop(
        session,
        [verified, password = std::string(password), hash = std::move(*stored.value())] {
            *verified = verify_password(password, hash);
        },
        [this, verified, user_id, change = std::move(change)](SessionId id, LogonLink&) {
            // The answer goes out by session id; the Session reference of the handler is not kept
            // for this later step.
            auto reply = [&](std::uint16_t sub, std::uint32_t code, const char* text) {
                m_server->send(id, MDM_GP_USER_SERVICE, sub, replies::code_text(code, text));
            };
            if (!*verified)
                return reply(SUB_GP_OPERATE_FAILURE, codes::kWrongPassword, "密码错误");
            // Reached only with a verified password, so nothing is stored on a wrong one.
            auto changed = m_store->change_profile(user_id, change);
            if (changed.is_error()) {
                engine::log_error(changed.error().message);
                return reply(SUB_GP_OPERATE_FAILURE, codes::kBusy, "服务器繁忙，请稍后再试");
            }
            reply(SUB_GP_OPERATE_SUCCESS, codes::kOk, "修改成功");
        });
    // True only says that the request was taken; the second step sends the result.
    return true;
}

} // namespace kqsrv
