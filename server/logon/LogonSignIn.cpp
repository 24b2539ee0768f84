// Main 1: account logon and registration, then the user data, the server list and the finish.

#include "GameLib/Platform/PFDefine/CMD_LogonServer.h"
#include "server/logon/GbkText.h"
#include "server/logon/LogonLink.h"
#include "server/logon/LogonReplies.h"
#include "server/logon/LogonServer.h"

#include "engine/core/Log.h"

namespace kqsrv {

namespace {

// Account names are what a sign-in is keyed on: printable UTF-8, 1 to 31 bytes, no spaces at
// either end (a pasted name with a stray space would make a second account).
bool valid_account_name(std::string_view name)
{
    if (name.empty() || name.size() >= LEN_ACCOUNTS)
        return false;
    if (name.front() == ' ' || name.back() == ' ')
        return false;
    return text::clean_utf8(name) == name;
}

} // namespace

bool LogonServer::begin_sign_in(Session& session, LogonLink& link)
{
    if (link.purpose == LogonLink::Purpose::Calls)
        return refuse(session, "a sign-in on a call link");
    if (link.sign_in == LogonLink::SignIn::Done)
        return refuse(session, "a second sign-in on one link");
    link.purpose = LogonLink::Purpose::SignIn;
    return true;
}

bool LogonServer::refuse_sign_in(Session& session, LogonLink& link, std::uint32_t code, const char* text)
{
    link.sign_in = LogonLink::SignIn::Refused;
    ++link.refusals;
    session.send(MDM_GP_LOGON, SUB_GP_LOGON_FAILURE, replies::code_text(code, text));
    if (link.refusals >= m_config.settings.max_refusals_per_link) {
        engine::log_format(engine::LogLevel::Warning, "LOGON: session %llu from %s: %u refused sign-ins, closing",
                           static_cast<unsigned long long>(session.id()), session.peer().c_str(), link.refusals);
        session.close(); // after the refusal has gone out
    }
    return true;
}

bool LogonServer::on_logon_accounts(Session& session, const Packet& packet)
{
    LogonLink& link = link_of(session);
    if (!begin_sign_in(session, link))
        return false;
    CMD_GP_LogonAccounts request;
    if (!read_exact(packet, request))
        return refuse(session, "a logon request of %zu bytes", packet.payload.size());
    bool accounts_ended = false;
    bool password_ended = false;
    std::string_view accounts = text::field_text(request.accounts, sizeof request.accounts, &accounts_ended);
    std::string_view password = text::field_text(request.password, sizeof request.password, &password_ended);
    if (!accounts_ended || !password_ended)
        return refuse(session, "a logon request with an unterminated text");

    auto found = m_store->find_account(accounts);
    if (found.is_error()) {
        engine::log_error(found.error().message);
        return refuse_sign_in(session, link, codes::kBusy, "服务器繁忙，请稍后再试");
    }
    if (!found.value())
        return refuse_sign_in(session, link, codes::kUnknownAccount, "账号不存在，请先注册");
    auto checked = m_store->check_password(found.value()->user_id, password);
    if (checked.is_error()) {
        engine::log_error(checked.error().message);
        return refuse_sign_in(session, link, codes::kBusy, "服务器繁忙，请稍后再试");
    }
    if (!checked.value())
        return refuse_sign_in(session, link, codes::kWrongPassword, "密码错误");
    return complete_sign_in(session, link, std::move(*found.value()));
}

bool LogonServer::on_register_accounts(Session& session, const Packet& packet)
{
    LogonLink& link = link_of(session);
    if (!begin_sign_in(session, link))
        return false;
    CMD_GP_RegisterAccounts request;
    if (!read_exact(packet, request))
        return refuse(session, "a registration of %zu bytes", packet.payload.size());
    bool ended[3] = {};
    std::string_view accounts = text::field_text(request.accounts, sizeof request.accounts, &ended[0]);
    std::string_view password = text::field_text(request.password, sizeof request.password, &ended[1]);
    std::string_view nickname = text::field_text(request.nickName, sizeof request.nickName, &ended[2]);
    if (!ended[0] || !ended[1] || !ended[2])
        return refuse(session, "a registration with an unterminated text");
    // Never refused with 1 or 3: the client would take that as "unknown" and register again.
    if (!valid_account_name(accounts))
        return refuse_sign_in(session, link, codes::kBadText, "账号格式不正确");

    const NewAccountDefaults& defaults = m_config.settings.new_account;
    NewAccount account;
    account.accounts = std::string(accounts);
    account.password = std::string(password);
    account.nickname = text::cut_utf8_for_gbk(text::clean_utf8(nickname), LEN_NICKNAME - 1);
    account.gender = request.gender;
    account.face_id = defaults.face_id;
    account.score = defaults.score;
    account.insure = defaults.room_cards;
    account.channel = defaults.channel;
    auto created = m_store->create_account(account);
    if (created.is_error()) {
        if (created.error().code == LogonStore::kAccountTaken)
            return refuse_sign_in(session, link, codes::kAccountTaken, "该账号已被注册");
        engine::log_error(created.error().message);
        return refuse_sign_in(session, link, codes::kBusy, "服务器繁忙，请稍后再试");
    }
    engine::log_format(engine::LogLevel::Info, "LOGON: user %u registered (game id %u)", created.value().user_id,
                       created.value().game_id);
    return complete_sign_in(session, link, created.release_value());
}

bool LogonServer::complete_sign_in(Session& session, LogonLink& link, Account account)
{
    auto recorded = m_store->record_sign_in(account.user_id, link.ip);
    if (recorded.is_error()) {
        // Without the address the calls that follow would not know the player: refuse now.
        engine::log_error(recorded.error().message);
        return refuse_sign_in(session, link, codes::kBusy, "服务器繁忙，请稍后再试");
    }
    account.last_ip = link.ip;
    link.sign_in = LogonLink::SignIn::Done;
    session.send(MDM_GP_LOGON, SUB_GP_LOGON_SUCCESS, replies::logon_success(account));
    for (const auto& kinds : replies::kind_lists(m_config.server_list))
        session.send(MDM_GP_SERVER_LIST, SUB_GP_LIST_KIND, kinds);
    for (const auto& servers : replies::server_lists(m_config.server_list))
        session.send(MDM_GP_SERVER_LIST, SUB_GP_LIST_SERVER, servers);
    session.send(MDM_GP_SERVER_LIST, SUB_GP_LIST_FINISH);
    // The client closes the link once it has this.
    session.send(MDM_GP_LOGON, SUB_GP_LOGON_FINISH);
    engine::log_format(engine::LogLevel::Info, "LOGON: user %u signed in from %s", account.user_id, link.ip.c_str());
    return true;
}

} // namespace kqsrv
