/*
 * Builds the settings, the server list and the notice book of the logon server from JSON. The load
 * functions read a file and pass its text to a parse function, with the path as the origin named
 * in warnings. An unreadable file or one that is not a JSON object ends in an error, whereas a bad
 * value inside is logged and its default kept or its entry dropped. NoticeBook converts each text
 * to GBK when it is stored, so a lookup returns bytes ready to send.
 */
#include "server/logon/LogonConfig.h"

#include "GameLib/Kernel/network/TCPHead.h"
#include "GameLib/Platform/PFDefine/CMD_LogonServer.h"
#include "server/logon/GbkText.h"

#include "engine/core/Log.h"

#include <arpa/inet.h>
#include <fstream>
#include <limits>
#include <rapidjson/document.h>
#include <set>
#include <sstream>

namespace kqsrv {

namespace {

// Longest notice text: one reply holds the code, the text and its zero.
constexpr std::size_t kMaxNoticeBytes = SOCKET_TCP_PAYLOAD - CMD_GP_PublicNotice_FIXED - 1;

engine::Result<std::string> read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return engine::Error::from_errno("LOGON: cannot read " + path);
    std::ostringstream bytes;
    // An empty file puts nothing into bytes, so the result is an empty text, which parse_object
    // then refuses.
    bytes << in.rdbuf();
    return bytes.str();
}

engine::Result<rapidjson::Document> parse_object(std::string_view json, std::string_view origin)
{
    rapidjson::Document document;
    // The length is passed because a string_view need not end with a zero. Parse copies the
    // strings it finds, so the document does not depend on json afterwards.
    document.Parse(json.data(), json.size());
    // A valid array or number at the top is refused as well, so callers can use FindMember, which
    // works on objects only, without a check of their own.
    if (document.HasParseError() || !document.IsObject())
        return engine::Error::with_message("LOGON: " + std::string(origin) + " is not a JSON object");
    return document;
}

// Reads the member as an integer in [low, high]. Absent: the target keeps its value. Present but
// not such an integer: logged, the target keeps its value and the result is false.
template<typename T>
bool read_integer(const rapidjson::Value& object, const char* key, T& target, std::int64_t low, std::int64_t high,
                  std::string_view where)
{
    auto member = object.FindMember(key);
    if (member == object.MemberEnd())
        return true;
    // The range is tested before the cast, which would wrap: 65536 put into a 16-bit field becomes
    // 0. IsInt64 is false for 5.0 as well as for texts and for numbers beyond the int64 range.
    if (!member->value.IsInt64() || member->value.GetInt64() < low || member->value.GetInt64() > high) {
        engine::log_format(engine::LogLevel::Warning, "LOGON: %.*s: \"%s\" must be an integer from %lld to %lld",
                           static_cast<int>(where.size()), where.data(), key, static_cast<long long>(low),
                           static_cast<long long>(high));
        return false;
    }
    target = static_cast<T>(member->value.GetInt64());
    return true;
}

bool read_text(const rapidjson::Value& object, const char* key, std::string& target, std::string_view where)
{
    auto member = object.FindMember(key);
    if (member == object.MemberEnd())
        return true;
    if (!member->value.IsString()) {
        engine::log_format(engine::LogLevel::Warning, "LOGON: %.*s: \"%s\" must be a text",
                           static_cast<int>(where.size()), where.data(), key);
        return false;
    }
    target.assign(member->value.GetString(), member->value.GetStringLength());
    return true;
}

constexpr std::int64_t kU16 = std::numeric_limits<std::uint16_t>::max();
constexpr std::int64_t kU32 = std::numeric_limits<std::uint32_t>::max();
constexpr std::int64_t kI64Low = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kI64High = std::numeric_limits<std::int64_t>::max();

bool is_ipv4(const std::string& text)
{
    in_addr address {};
    return text.size() < LEN_SERVER_ADDR && inet_pton(AF_INET, text.c_str(), &address) == 1;
}

// One notice value: a text; a list of texts joined by "|" (the scrolling notices); or an object
// of names and values joined as "name=value&..." (the remote configuration).
std::optional<std::string> notice_text(const rapidjson::Value& value, std::string_view key)
{
    if (value.IsString())
        return std::string(value.GetString(), value.GetStringLength());
    std::string joined;
    if (value.IsArray()) {
        for (const auto& item : value.GetArray()) {
            if (!item.IsString()) {
                engine::log_format(engine::LogLevel::Warning, "LOGON: notice %.*s: list entries must be texts",
                                   static_cast<int>(key.size()), key.data());
                continue;
            }
            if (!joined.empty())
                joined += '|';
            joined.append(item.GetString(), item.GetStringLength());
        }
        return joined;
    }
    // An object with a = "1", b = 2 and c = "3" becomes a=1&c=3: the number is logged and left
    // out, the other entries stay.
    if (value.IsObject()) {
        for (const auto& member : value.GetObject()) {
            std::string_view name(member.name.GetString(), member.name.GetStringLength());
            if (!member.value.IsString()) {
                engine::log_format(engine::LogLevel::Warning, "LOGON: notice %.*s: value of %.*s must be a text",
                                   static_cast<int>(key.size()), key.data(), static_cast<int>(name.size()),
                                   name.data());
                continue;
            }
            std::string_view text(member.value.GetString(), member.value.GetStringLength());
            // The client splits at every "&" and then at "=": either inside would change the entry.
            if (name.empty() || name.find_first_of("&=") != std::string_view::npos
                || text.find_first_of("&=") != std::string_view::npos) {
                engine::log_format(engine::LogLevel::Warning,
                                   "LOGON: notice %.*s: entry %.*s skipped (no \"&\" or \"=\" in names and values)",
                                   static_cast<int>(key.size()), key.data(), static_cast<int>(name.size()),
                                   name.data());
                continue;
            }
            if (!joined.empty())
                joined += '&';
            joined.append(name);
            joined += '=';
            joined.append(text);
        }
        return joined;
    }
    // A number, a boolean or null has no text form here. The caller then skips the whole notice,
    // while an empty text is stored like any other.
    return std::nullopt;
}

} // namespace

// The size is measured after conversion, because the limit applies to the GBK bytes a reply
// carries: a common Chinese character takes three bytes in UTF-8 but two in GBK. Both refusals
// come before the map is touched, so an earlier text under the same key stays.
bool NoticeBook::set(std::string key, std::string_view utf8_text)
{
    if (key.empty() || key.size() > LEN_NOTICE_KEY)
        return false;
    // clean_utf8 removes control characters, so a line break in a notice disappears and the words
    // around it join.
    std::string gbk = text::to_gbk(text::clean_utf8(utf8_text));
    if (gbk.size() > kMaxNoticeBytes)
        return false;
    m_gbk.insert_or_assign(std::move(key), std::move(gbk));
    return true;
}

// The map's std::less<> compares a string_view directly, without building a string for the lookup.
// The pointer leads into the map, so it must not outlive the book, and a later set for the same
// key changes the text behind it.
const std::string* NoticeBook::find_gbk(std::string_view key) const
{
    auto it = m_gbk.find(key);
    return it == m_gbk.end() ? nullptr : &it->second;
}

// The results of the read calls are not looked at: a bad value is logged and the default stays, so
// hash_threads 0 leaves 4. Only a text that is not a JSON object makes this fail.
engine::Result<LogonSettings> parse_logon_settings(std::string_view json, std::string_view origin)
{
    auto parsed = TRY(parse_object(json, origin));
    const rapidjson::Value& document = parsed; // const: the member iterators compare cleanly
    LogonSettings settings;
    read_text(document, "wechat_password", settings.wechat_password, origin);
    // The longest password kept has LEN_PASSWORD - 1 bytes. A longer one is emptied rather than
    // cut, since a cut password would be a different password.
    if (settings.wechat_password.size() >= LEN_PASSWORD) {
        engine::log_format(engine::LogLevel::Warning, "LOGON: %.*s: \"wechat_password\" is longer than %zu bytes",
                           static_cast<int>(origin.size()), origin.data(), LEN_PASSWORD - 1);
        settings.wechat_password.clear();
    }
    read_integer(document, "password_iterations", settings.password_iterations, 1, 10'000'000, origin);
    read_integer(document, "hash_threads", settings.hash_threads, 1, 64, origin);
    read_integer(document, "record_list_limit", settings.record_list_limit, 1, 1000, origin);
    read_integer(document, "max_refusals_per_link", settings.max_refusals_per_link, 1, 1000, origin);
    auto defaults = document.FindMember("new_account");
    if (defaults != document.MemberEnd() && defaults->value.IsObject()) {
        const rapidjson::Value& object = defaults->value;
        NewAccountDefaults& target = settings.new_account;
        read_integer(object, "room_cards", target.room_cards, kI64Low, kI64High, origin);
        read_integer(object, "score", target.score, kI64Low, kI64High, origin);
        read_integer(object, "face_id", target.face_id, 0, kU16, origin);
        read_text(object, "channel", target.channel, origin);
        // cut_utf8_for_gbk expects valid UTF-8, so cleaning comes first. LEN_CHANNEL limits the
        // GBK form; a longer channel is shortened between characters, not refused.
        target.channel = text::cut_utf8_for_gbk(text::clean_utf8(target.channel), LEN_CHANNEL);
    }
    return settings;
}

engine::Result<ServerList> parse_server_list(std::string_view json, std::string_view origin)
{
    auto parsed = TRY(parse_object(json, origin));
    const rapidjson::Value& document = parsed; // const: the member iterators compare cleanly
    ServerList list;
    std::set<std::uint16_t> kind_ids;
    std::set<std::uint16_t> server_ids;

    auto kinds = document.FindMember("kinds");
    if (kinds != document.MemberEnd() && kinds->value.IsArray()) {
        for (const auto& item : kinds->value.GetArray()) {
            GameKindEntry kind;
            // read_integer accepts an absent member, so kind_id is tested here; otherwise the
            // entry would pass with id 0. IsObject comes first because HasMember may be asked of
            // objects only.
            bool ok = item.IsObject() && item.HasMember("kind_id");
            ok = ok && read_integer(item, "kind_id", kind.kind_id, 0, kU16, origin);
            ok = ok && read_integer(item, "sort_id", kind.sort_id, 0, kU16, origin);
            ok = ok && read_text(item, "name", kind.name, origin);
            // The insert runs only for an entry that was read well, so a bad entry does not use up
            // its id. Of two good entries with the same id the first stays: ids 5, 5, 7 give the
            // kinds 5 and 7.
            if (!ok || !kind_ids.insert(kind.kind_id).second) {
                engine::log_format(engine::LogLevel::Warning, "LOGON: %.*s: a kind without a new kind_id is skipped",
                                   static_cast<int>(origin.size()), origin.data());
                continue;
            }
            list.kinds.push_back(std::move(kind));
        }
    }

    auto servers = document.FindMember("servers");
    if (servers != document.MemberEnd() && servers->value.IsArray()) {
        for (const auto& item : servers->value.GetArray()) {
            GameServerEntry server;
            bool ok = item.IsObject() && item.HasMember("server_id") && item.HasMember("kind_id")
                && item.HasMember("port") && item.HasMember("address");
            ok = ok && read_integer(item, "server_id", server.server_id, 0, kU16, origin);
            ok = ok && read_integer(item, "kind_id", server.kind_id, 0, kU16, origin);
            ok = ok && read_integer(item, "sort_id", server.sort_id, 0, kU16, origin);
            ok = ok && read_integer(item, "server_type", server.server_type, 0, kU16, origin);
            // Port 0 names the game part of the process the logon part runs in (LogonServer fills it in).
            ok = ok && read_integer(item, "port", server.port, 0, kU16, origin);
            ok = ok && read_integer(item, "base_score", server.base_score, kI64Low, kI64High, origin);
            ok = ok && read_integer(item, "online_count", server.online_count, 0, kU32, origin);
            // An entry with port 0 needs a numeric address as well, and an empty address fails
            // is_ipv4.
            ok = ok && read_text(item, "address", server.address, origin) && is_ipv4(server.address);
            ok = ok && read_text(item, "name", server.name, origin);
            if (!ok || !server_ids.insert(server.server_id).second) {
                engine::log_format(engine::LogLevel::Warning,
                                   "LOGON: %.*s: a server needs a new server_id, kind_id, port and a numeric IPv4 "
                                   "address; one is skipped",
                                   static_cast<int>(origin.size()), origin.data());
                continue;
            }
            list.servers.push_back(std::move(server));
        }
    }
    return list;
}

engine::Result<NoticeBook> parse_notices(std::string_view json, std::string_view origin)
{
    auto parsed = TRY(parse_object(json, origin));
    const rapidjson::Value& document = parsed; // const: the member iterators compare cleanly
    NoticeBook book;
    auto notices = document.FindMember("notices");
    // A missing member is an error here, unlike in parse_server_list, where it gives an empty
    // list. An empty object is accepted and gives an empty book.
    if (notices == document.MemberEnd() || !notices->value.IsObject())
        return engine::Error::with_message("LOGON: " + std::string(origin) + " needs a \"notices\" object");
    for (const auto& member : notices->value.GetObject()) {
        std::string key(member.name.GetString(), member.name.GetStringLength());
        auto text = notice_text(member.value, key);
        if (!text || !book.set(key, *text)) {
            engine::log_format(engine::LogLevel::Warning,
                               "LOGON: %.*s: notice \"%s\" skipped (keys of 1 to %zu bytes; a text, a list of texts "
                               "or an object of texts that fits one reply)",
                               static_cast<int>(origin.size()), origin.data(), key.c_str(), LEN_NOTICE_KEY);
        }
    }
    return book;
}

engine::Result<LogonSettings> load_logon_settings(const std::string& config_dir)
{
    std::string path = config_dir + "/logon.json";
    auto json = TRY(read_file(path));
    return parse_logon_settings(json, path);
}

// The files are read in turn and the first error ends the load, so a caller gets the full
// configuration or none.
engine::Result<LogonConfig> load_logon_config(const std::string& config_dir)
{
    LogonConfig config;
    config.settings = TRY(load_logon_settings(config_dir));
    std::string servers_path = config_dir + "/servers.json";
    auto servers = TRY(read_file(servers_path));
    config.server_list = TRY(parse_server_list(servers, servers_path));
    std::string notices_path = config_dir + "/notices.json";
    auto notices = TRY(read_file(notices_path));
    config.notices = TRY(parse_notices(notices, notices_path));
    return config;
}

} // namespace kqsrv
