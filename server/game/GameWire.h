#pragma once
// The game server's records, byte for byte: what clients send (read with exact sizes) and what
// the server sends back. Little-endian, packed; the offsets are written out here rather than
// taken from the client's record headers, so a misreading on either side shows up in the
// loopback tests and against the independent peer's frozen vectors.
//
// Texts arrive in UTF-8 and go out in GBK.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kqsrv::game {

using Bytes = std::vector<std::uint8_t>;

namespace cmd {
inline constexpr std::uint16_t kMainLogon = 1;
inline constexpr std::uint16_t kLogonUser = 1; // -> logon request
inline constexpr std::uint16_t kLogonSuccess = 100; // <- rights
inline constexpr std::uint16_t kLogonFailure = 101; // <- code and text; the client then hangs up
inline constexpr std::uint16_t kLogonFinish = 102; // <- room data complete

inline constexpr std::uint16_t kMainConfig = 2;
inline constexpr std::uint16_t kConfigServer = 101; // <- tables and chairs
inline constexpr std::uint16_t kConfigFinish = 103;

inline constexpr std::uint16_t kMainUser = 3;
inline constexpr std::uint16_t kSitDown = 3; // -> sit (0xFFFF: the server chooses)
inline constexpr std::uint16_t kStandUp = 4; // -> stand up
inline constexpr std::uint16_t kUserEnter = 100; // <- a user's whole record
inline constexpr std::uint16_t kUserStatus = 102; // <- seat and status
inline constexpr std::uint16_t kRequestFailure = 103; // <- a refused table action, shown

inline constexpr std::uint16_t kMainFrame = 100;
inline constexpr std::uint16_t kGameOption = 1; // -> the game scene is up
inline constexpr std::uint16_t kUserReady = 2; // -> ready; <- please get ready
inline constexpr std::uint16_t kGameStatus = 100; // <- the table's game status
inline constexpr std::uint16_t kGameScene = 101; // <- the scene under that status
inline constexpr std::uint16_t kTableTalk = 12; // <-> a voice, text, phrase or expression
inline constexpr std::uint16_t kFrameMessage = 200; // <- a system message on the frame channel

inline constexpr std::uint16_t kMainGame = 200; // the table's own messages, both ways

inline constexpr std::uint16_t kMainSystem = 1000;
inline constexpr std::uint16_t kSystemMessage = 1;
} // namespace cmd

inline constexpr std::uint16_t kNoTable = 0xFFFF;
inline constexpr std::uint16_t kNoChair = 0xFFFF;

// The versions a client of this game sends.
inline constexpr std::uint32_t kPlazaVersion = 0x060A0003;
inline constexpr std::uint32_t kFrameVersion = 0x06060003;
inline constexpr std::uint32_t kGameVersion = 0x06060003;

// A user's status in the room, as the client reads it.
enum class UserStatus : std::uint8_t {
    Gone = 0,
    Free = 1,
    Seated = 2,
    Ready = 3,
    Lookon = 4,
    Playing = 5,
    Offline = 6
};

// System message type bits.
namespace message_type {
inline constexpr std::uint16_t kShow = 0x0001;
inline constexpr std::uint16_t kPrompt = 0x0002;
inline constexpr std::uint16_t kCloseGame = 0x0100;
inline constexpr std::uint16_t kCloseRoom = 0x0400; // shows, closes the game and the link
} // namespace message_type

// The user right that opens the master panel.
inline constexpr std::uint32_t kRightMaster = 0x20000000;

// --- Requests (client -> server); none when the size is not exact or a text is unterminated ---

inline constexpr std::size_t kLogonRequestSize = 84;
struct LogonRequest {
    std::uint32_t plaza_version { 0 };
    std::uint32_t game_version { 0 };
    std::uint32_t user_id { 0 };
    std::string password;
    std::uint16_t kind_id { 0 };
};
std::optional<LogonRequest> read_logon(std::span<const std::uint8_t> payload);

inline constexpr std::size_t kSitRequestSize = 37;
struct SitRequest {
    std::uint16_t table { kNoTable };
    std::uint16_t chair { kNoChair };
    std::string password;
};
std::optional<SitRequest> read_sit(std::span<const std::uint8_t> payload);

inline constexpr std::size_t kStandRequestSize = 5;
struct StandRequest {
    std::uint16_t table { kNoTable };
    std::uint16_t chair { kNoChair };
    std::uint8_t force { 0 };
};
std::optional<StandRequest> read_stand(std::span<const std::uint8_t> payload);

inline constexpr std::size_t kGameOptionSize = 9;
struct GameOption {
    std::uint8_t allow_lookon { 0 };
    std::uint32_t frame_version { 0 };
    std::uint32_t game_version { 0 };
};
std::optional<GameOption> read_game_option(std::span<const std::uint8_t> payload);

// (100,12): type u8 (0 voice, 1 text, 2 phrase, 3 expression), chair u8, text 128 (zero-
// terminated), voice size u32 @130, voice @134 (an AMR-NB file). Texts are exactly 134 bytes with
// size 0; voice is 134 + size bytes, at most 16242 of them, starting "#!AMR\n".
inline constexpr std::size_t kTalkHeadSize = 134;
inline constexpr std::size_t kMaxTalkVoice = 16242;
struct TalkHead {
    std::uint8_t type { 0 };
    std::uint8_t chair { 0 };
};
std::optional<TalkHead> read_talk(std::span<const std::uint8_t> payload);

// --- Replies (server -> client) ---

// (1,100), 8 bytes.
Bytes logon_success(std::uint32_t user_right, std::uint32_t master_right);
// (1,101) and (3,103): i32 code, then the GBK text with its zero (at most 127 text bytes).
Bytes code_text(std::int32_t code, std::string_view utf8);
// (2,101), 10 bytes: tables, chairs, then the server type and rule (the client reads neither).
Bytes config_server(std::uint16_t tables, std::uint16_t chairs, std::uint16_t server_type, std::uint32_t server_rule);

struct UserView {
    std::uint32_t user_id { 0 };
    std::uint32_t game_id { 0 };
    std::uint16_t face_id { 0 };
    std::uint8_t gender { 0 };
    std::uint8_t member_order { 0 };
    std::uint8_t master_order { 0 };
    std::uint16_t table { kNoTable };
    std::uint16_t chair { kNoChair };
    UserStatus status { UserStatus::Free };
    std::int64_t score { 0 };
    std::int64_t insure { 0 }; // the bank amount (room cards)
    std::string nickname; // UTF-8
};
inline constexpr std::size_t kUserEnterHeadSize = 78;
// (3,100): the 78-byte head, then the nickname as tagged item 10 (GBK, at most 31 bytes, no zero).
Bytes user_enter(const UserView& user);
// (3,102), 9 bytes.
Bytes user_status(std::uint32_t user_id, std::uint16_t table, std::uint16_t chair, UserStatus status);
// (100,100), 2 bytes: the game status and whether the player only looks on.
Bytes game_status(std::uint8_t status, bool lookon);
// (1000,1) and (100,200): type, text length, then the GBK text with its zero (counted).
Bytes system_message(std::uint16_t type, std::string_view utf8);

} // namespace kqsrv::game
