#pragma once
// The logon server's deployment settings, read from the config folder:
//   logon.json    accounts and limits (and the WeChat-account password the clients use)
//   servers.json  the game kinds and game servers of the server list
//   notices.json  the named texts served by key (notices, news, the remote configuration)
// Client and servers read the same files. A file that cannot be read or parsed is an error (the
// logon part does not start); an entry with a bad value is logged and skipped.

#include "engine/core/Result.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kqsrv {

struct NewAccountDefaults {
    std::int64_t room_cards { 10 }; // the insure value, shown as room cards
    std::int64_t score { 0 };
    std::uint16_t face_id { 0 };
    std::string channel;
};

struct LogonSettings {
    // The one password of every account made from a WeChat user id. The clients send it; the
    // server keeps only a salted hash per account and never needs the text itself.
    std::string wechat_password;
    unsigned password_iterations { 10000 }; // PBKDF2 rounds for new hashes
    unsigned hash_threads { 4 };            // threads that hash and check passwords
    NewAccountDefaults new_account;
    unsigned record_list_limit { 50 };    // newest rooms looked at for a list
    unsigned max_refusals_per_link { 5 }; // refused sign-ins before the link is closed
};

struct GameKindEntry {
    std::uint16_t kind_id { 0 };
    std::uint16_t sort_id { 0 };
    std::string name; // UTF-8
};

struct GameServerEntry {
    std::uint16_t server_id { 0 };
    std::uint16_t kind_id { 0 };
    std::uint16_t sort_id { 0 };
    std::uint16_t server_type { 0 }; // GAME_GENRE_* bits
    std::uint16_t port { 0 }; // 0: the game part of this process (address, id and type are its own)
    std::int64_t base_score { 0 };
    std::uint32_t online_count { 0 };
    std::string address; // dotted IPv4
    std::string name;    // UTF-8
};

struct ServerList {
    std::vector<GameKindEntry> kinds;
    std::vector<GameServerEntry> servers;
};

// Texts by key, kept in UTF-8 and in the GBK form they are sent in.
class NoticeBook {
public:
    // False (nothing stored) for a key that is empty or longer than a request can name, or a
    // text whose GBK form does not fit one reply.
    bool set(std::string key, std::string_view utf8_text);
    // The GBK text, or null.
    const std::string* find_gbk(std::string_view key) const;
    std::size_t size() const { return m_gbk.size(); }

private:
    std::map<std::string, std::string, std::less<>> m_gbk;
};

struct LogonConfig {
    LogonSettings settings;
    ServerList server_list;
    NoticeBook notices;
};

engine::Result<LogonSettings> parse_logon_settings(std::string_view json, std::string_view origin);
engine::Result<ServerList> parse_server_list(std::string_view json, std::string_view origin);
engine::Result<NoticeBook> parse_notices(std::string_view json, std::string_view origin);

// Reads logon.json, servers.json and notices.json from `config_dir`.
engine::Result<LogonConfig> load_logon_config(const std::string& config_dir);
engine::Result<LogonSettings> load_logon_settings(const std::string& config_dir);

} // namespace kqsrv
