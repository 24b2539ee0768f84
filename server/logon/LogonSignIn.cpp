// Main 1: account logon and registration, then the user data, the server list and the finish.
// The password work (checking a logon, hashing a registration) runs off the loop; the replies go
// out when it is done.

#include "GameLib/Platform/PFDefine/CMD_LogonServer.h"
#include "server/logon/GbkText.h"
#include "server/logon/LogonReplies.h"
#include "server/logon/LogonServer.h"
#include "server/logon/PasswordHash.h"

#include "engine/core/Log.h"

namespace kqsrv {

namespace {

// Sent when storage or hashing fails. The client sees only this text, while the actual error goes
// to the log.
constexpr const char* kBusyText = "服务器繁忙，请稍后再试";

// Account names are what a sign-in is keyed on: printable UTF-8, 1 to 31 bytes, no spaces at
// either end (a pasted name with a stray space would make a second account).
bool valid_account_name(std::string_view name)
{
    // A name of LEN_ACCOUNTS bytes would leave no place for the zero that ends the field.
    if (name.empty() || name.size() >= LEN_ACCOUNTS)
        return false;
    if (name.front() == ' ' || name.back() == ' ')
        return false;
    // A name that cleaning would change is refused, not corrected: a corrected name would be a
    // different key from the one the player typed.
    return text::clean_utf8(name) == name;
}

} // namespace

// Lets a fresh link through, and one whose earlier sign-ins were refused. The purpose is set only
// after all three checks, so a refused request does not change it.
bool LogonServer::begin_sign_in(Session& session, LogonLink& link)
{
    if (link.busy)
        return refuse(session, "a request before the last one was answered");
    if (link.purpose == LogonLink::Purpose::Calls)
        return refuse(session, "a sign-in on a call link");
    if (link.sign_in == LogonLink::SignIn::Done)
        return refuse(session, "a second sign-in on one link");
    link.purpose = LogonLink::Purpose::SignIn;
    return true;
}

// Takes an id instead of a Session because it is also called after the password work, when no
// Session is at hand. With max_refusals_per_link at 5, the first four refusals leave the link
// open; the fifth is sent and then closes it.
void LogonServer::refuse_sign_in(SessionId id, LogonLink& link, std::uint32_t code, const char* text)
{
    link.sign_in = LogonLink::SignIn::Refused;
    ++link.refusals;
    m_server->send(id, MDM_GP_LOGON, SUB_GP_LOGON_FAILURE, replies::code_text(code, text));
    if (link.refusals >= m_config.settings.max_refusals_per_link) {
        engine::log_format(engine::LogLevel::Warning, "LOGON: session %llu from %s: %u refused sign-ins, closing",
            static_cast<unsigned long long>(id), link.ip.c_str(), link.refusals);
        m_server->close(id); // after the refusal has gone out
    }
}

// Looks up the account and its hash on the loop, then leaves the password check to a worker.
// Broken requests return refuse(), which ends the link, while a failed sign-in sends a failure
// reply and returns true, so the client may try again.
bool LogonServer::on_logon_accounts(Session& session, const Packet& packet)
{
    LogonLink& link = link_for(session);
    if (!begin_sign_in(session, link))
        return false;
    CMD_GP_LogonAccounts request;
    if (!read_exact(packet, request))
        return refuse(session, "a logon request of %zu bytes", packet.payload.size());
    // Set by field_text when the text ends inside its field. A field filled to its last byte
    // without a zero is refused instead of being taken as a text of full length.
    bool accounts_ended = false;
    bool password_ended = false;
    std::string_view accounts = text::field_text(request.accounts, sizeof request.accounts, &accounts_ended);
    std::string_view password = text::field_text(request.password, sizeof request.password, &password_ended);
    if (!accounts_ended || !password_ended)
        return refuse(session, "a logon request with an unterminated text");

    auto found = m_store->find_account(accounts);
    std::optional<std::string> stored;
    if (!found.is_error() && found.value()) {
        auto hash = m_store->password_hash(found.value()->user_id);
        // The error is moved into `found`, so that the branch below handles a failure of either
        // lookup.
        if (hash.is_error())
            found = hash.release_error();
        else
            stored = hash.release_value();
    }
    if (found.is_error()) {
        engine::log_error(found.error().message);
        refuse_sign_in(session.id(), link, codes::kBusy, kBusyText);
        return true;
    }
    // An account found without a hash can only mean that its row went away between the two
    // lookups. It is reported like a name that was never there.
    if (!found.value() || !stored) {
        refuse_sign_in(session.id(), link, codes::kUnknownAccount, "账号不存在，请先注册");
        return true;
    }
    // Shared by the two functions below: the worker writes it, and the loop reads it after the
    // post. It starts false, so the sign-in succeeds only if the check has said so.
    auto verified = std::make_shared<bool>(false);
    // `password` is a view into `request`, which is gone once this handler returns, so the worker
    // is given a string of its own.
    off_loop(
        session,
        [this, verified, user_id = found.value()->user_id, password = std::string(password),
            stored = std::move(*stored)] {
            *verified = verify_password(password, stored);
            if (*verified) // the game logon that follows checks the same password
                m_store->verified_passwords().remember(user_id, stored, password);
        },
        [this, verified, account = std::move(*found.value())](SessionId id, LogonLink& done) {
            if (*verified)
                complete_sign_in(id, done, account);
            else
                refuse_sign_in(id, done, codes::kWrongPassword, "密码错误");
        });
    return true;
}

// The cheap checks, name format and name already taken, come before the hashing, so a request that
// fails them costs no worker time. The name is tested again by insert_account, since another link
// may register it while this one is hashing.
bool LogonServer::on_register_accounts(Session& session, const Packet& packet)
{
    LogonLink& link = link_for(session);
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
    if (!valid_account_name(accounts)) {
        refuse_sign_in(session.id(), link, codes::kBadText, "账号格式不正确");
        return true;
    }
    auto existing = m_store->find_account(accounts);
    if (existing.is_error() || existing.value()) {
        if (existing.is_error())
            engine::log_error(existing.error().message);
        // A storage error must not be reported as a taken name, so the two cases get their own
        // code and text.
        refuse_sign_in(session.id(), link, existing.is_error() ? codes::kBusy : codes::kAccountTaken,
            existing.is_error() ? kBusyText : "该账号已被注册");
        return true;
    }

    // `account` carries no password; the hash is handed to insert_account separately. Only the
    // name, nickname and gender come from the request, the rest from the configured defaults.
    const NewAccountDefaults& defaults = m_config.settings.new_account;
    NewAccount account;
    account.accounts = std::string(accounts);
    // One less than LEN_NICKNAME keeps a byte for the zero when the name is later sent in its
    // field. An empty nickname is allowed here: insert_account makes one from the game id.
    account.nickname = text::cut_utf8_for_gbk(text::clean_utf8(nickname), LEN_NICKNAME - 1);
    account.gender = request.gender;
    account.face_id = defaults.face_id;
    account.score = defaults.score;
    account.insure = defaults.room_cards;
    account.channel = defaults.channel;
    // Holds an empty success until the worker overwrites it with the hash or the error. It is
    // shared because both functions need the same object.
    auto hashed = std::make_shared<engine::Result<std::string>>(std::string());
    off_loop(
        session,
        [hashed, password = std::string(password), iterations = m_store->password_iterations()] {
            *hashed = hash_password(password, iterations);
        },
        [this, hashed, password = std::string(password), account = std::move(account)](SessionId id, LogonLink& done) {
            if (hashed->is_error()) {
                engine::log_error(hashed->error().message);
                refuse_sign_in(id, done, codes::kBusy, kBusyText);
                return;
            }
            auto created = m_store->insert_account(account, hashed->value());
            if (created.is_error()) {
                bool taken = created.error().code == LogonStore::kAccountTaken; // by another link meanwhile
                if (!taken)
                    engine::log_error(created.error().message);
                refuse_sign_in(
                    id, done, taken ? codes::kAccountTaken : codes::kBusy, taken ? "该账号已被注册" : kBusyText);
                return;
            }
            engine::log_format(engine::LogLevel::Info, "LOGON: user %u registered (game id %u)",
                created.value().user_id, created.value().game_id);
            // The hash was just made from this password, so the pair can be remembered without a
            // check.
            m_store->verified_passwords().remember(created.value().user_id, hashed->value(), password);
            complete_sign_in(id, done, created.release_value());
        });
    return true;
}

// The common end of a logon and a registration. The order matters: the address is stored first,
// and only when that has worked does the link become Done and the success go out, followed by
// kinds, servers and the two finish messages.
void LogonServer::complete_sign_in(SessionId id, LogonLink& link, Account account)
{
    auto recorded = m_store->record_sign_in(account.user_id, link.ip);
    if (recorded.is_error()) {
        // Without the address the calls that follow would not know the player: refuse now.
        engine::log_error(recorded.error().message);
        refuse_sign_in(id, link, codes::kBusy, kBusyText);
        return;
    }
    // The account was read before the row was updated, so the copy is brought into line with it.
    account.last_ip = link.ip;
    link.sign_in = LogonLink::SignIn::Done;
    m_server->send(id, MDM_GP_LOGON, SUB_GP_LOGON_SUCCESS, replies::logon_success(account));
    // Built at this moment, so the local game's online count is current. If the list is empty no
    // list messages are sent, but the finish messages still are.
    ServerList list = served_list();
    for (auto& kinds : replies::kind_lists(list))
        m_server->send(id, MDM_GP_SERVER_LIST, SUB_GP_LIST_KIND, std::move(kinds));
    for (auto& servers : replies::server_lists(list))
        m_server->send(id, MDM_GP_SERVER_LIST, SUB_GP_LIST_SERVER, std::move(servers));
    m_server->send(id, MDM_GP_SERVER_LIST, SUB_GP_LIST_FINISH);
    // The client closes the link once it has this.
    m_server->send(id, MDM_GP_LOGON, SUB_GP_LOGON_FINISH);
    engine::log_format(engine::LogLevel::Info, "LOGON: user %u signed in from %s", account.user_id, link.ip.c_str());
}

} // namespace kqsrv
