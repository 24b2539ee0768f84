#pragma once
// The logon server's storage: accounts and the records of finished private rooms, in one SQLite
// file ("logon.sqlite") inside a data folder. Texts are stored in UTF-8; the wire's GBK is made
// when a reply is built.
//
// Thread-safe: every call takes the store's lock, so the logon loop and a game server in the same
// process can share one store. Calls answer errors as Result (never as an empty success).

#include "GameLib/Platform/PFDefine/datastream.h"
#include "GameLib/Platform/PFKernel/GameRecordStream.h"

#include "server/logon/VerifiedPasswords.h"

#include "engine/core/Result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kqsrv {

namespace sql {
class Database;
}

struct Account {
    std::uint32_t user_id { 0 };
    std::uint32_t game_id { 0 };
    std::string accounts;
    std::string nickname;
    std::uint16_t face_id { 0 };
    std::uint8_t gender { 0 };
    std::int64_t score { 0 };
    std::int64_t insure { 0 }; // room cards
    std::uint32_t kept_value { 0 };
    std::uint32_t spreader_id { 0 };
    std::uint8_t kept_flag { 0 };
    std::uint32_t star_total { 0 };
    std::uint32_t star_count { 0 };
    std::string head_url;
    std::string channel;
    std::string location;
    std::string last_ip; // address of the last successful sign-in
};

struct NewAccount {
    std::string accounts;
    std::string password;
    std::string nickname; // empty: a name is made from the game id
    std::uint8_t gender { 0 };
    std::uint16_t face_id { 0 };
    std::int64_t score { 0 };
    std::int64_t insure { 0 };
    std::string channel;
};

// A change of profile fields; only the fields set are written.
struct ProfileChange {
    std::optional<std::uint8_t> gender;
    std::optional<std::string> nickname;
    std::optional<std::string> head_url;
    std::optional<std::string> location;
};

// A finished private room, as the game server hands it over.
struct FinishedHand {
    int spare_int { 0 };
    std::vector<int> scores; // per player, in seat order
    datastream replay; // a KQMJGameRecord stream
    tagRecordTime played;
    std::string spare_text;
    unsigned spare_value1 { 0 };
    unsigned spare_value2 { 0 };
};

struct FinishedRoomPlayer {
    std::uint32_t user_id { 0 };
    std::string nickname; // UTF-8, as at the table
    int total_score { 0 };
};

struct FinishedRoom {
    int room_num { 0 };
    // Private rooms: the key of the room's open record ("server:number"), to which each finished
    // hand is appended; `first_hand` starts a new record under the key. Empty: a record of its own.
    std::string room_key;
    bool first_hand { true };
    std::vector<FinishedRoomPlayer> players; // seat order
    tagRecordTime played;
    std::vector<FinishedHand> hands; // play order
    std::string spare_text;
    unsigned spare_value1 { 0 };
    unsigned spare_value2 { 0 };
};

// A stored room as read back: the ids the store gave it and its hands.
struct StoredHand : FinishedHand {
    int child_id { 0 };
};

struct StoredRoom {
    int record_id { 0 };
    int room_num { 0 };
    std::vector<FinishedRoomPlayer> players;
    tagRecordTime played;
    std::vector<StoredHand> hands; // play order; empty in room lists
    std::string spare_text;
    unsigned spare_value1 { 0 };
    unsigned spare_value2 { 0 };
};

// A private room a game server keeps between restarts: its key and the game part's own encoding of
// the rest (players, scores, progress), which the store does not read.
struct KeptPrivateRoom {
    std::uint16_t server_id { 0 };
    std::uint32_t number { 0 };
    std::vector<std::uint8_t> state;
};

// The hand a game server's table has running: its key and the game part's encoding of the hand's
// action log, rewritten after every applied action so a restarted server can play it on.
struct RunningHand {
    std::uint16_t server_id { 0 };
    std::uint16_t table { 0 };
    std::vector<std::uint8_t> log;
};

class LogonStore {
public:
    // Error codes of the store's results besides SQLite's own.
    static constexpr int kAccountTaken = 1001;

    // Opens (creating the folder and the file when missing) and brings the schema up to date.
    static engine::Result<std::unique_ptr<LogonStore>> open(
        const std::filesystem::path& data_dir, unsigned password_iterations);
    ~LogonStore();
    LogonStore(const LogonStore&) = delete;
    LogonStore& operator=(const LogonStore&) = delete;

    static constexpr int kSchemaVersion = 4;
    engine::Result<int> schema_version();

    engine::Result<std::optional<Account>> find_account(std::string_view accounts);
    engine::Result<std::optional<Account>> find_account(std::uint32_t user_id);
    // A new account with a fresh, unique game id. Error kAccountTaken when the name exists.
    engine::Result<Account> create_account(const NewAccount& account);
    // The same with the password already hashed (hash_password), for callers that hash elsewhere.
    engine::Result<Account> insert_account(const NewAccount& account, const std::string& password_hash);
    // False for an unknown user or a wrong password.
    engine::Result<bool> check_password(std::uint32_t user_id, std::string_view password);
    // The stored hash (for verify_password), or none for an unknown user.
    engine::Result<std::optional<std::string>> password_hash(std::uint32_t user_id);
    unsigned password_iterations() const { return m_password_iterations; }
    // Passwords verified lately, shared by every part that checks players against this store.
    VerifiedPasswords& verified_passwords() { return m_verified; }
    engine::Result<void> record_sign_in(std::uint32_t user_id, std::string_view ip);
    engine::Result<void> change_profile(std::uint32_t user_id, const ProfileChange& change);

    // Stores a finished room and its hands in one transaction; answers the room's record id. With
    // `ended`, the running hand of that table is removed in the same transaction, so a crash leaves
    // either the running hand or its record, never both and never neither.
    engine::Result<int> store_finished_room(const FinishedRoom& room, std::optional<RunningHand> ended = {});
    // With a room key: appends the room's hands to the key's open record and sets its players'
    // running totals, in one transaction (a first hand, or a key with no open record, starts a new
    // record and closes the key's old one); `ended` as above. Without: store_finished_room. Answers
    // the record id. `room_state`: the private room's kept state after this hand, replaced in the
    // same transaction, so a restart finds the room and its record agreeing on the hands played.
    engine::Result<int> store_room_hand(const FinishedRoom& room, std::optional<RunningHand> ended = {},
        std::optional<KeptPrivateRoom> room_state = {});
    engine::Result<void> keep_running_hand(const RunningHand& hand);
    // Several running hands in one transaction (all or none).
    engine::Result<void> keep_running_hands(std::span<const RunningHand> hands);
    engine::Result<void> drop_running_hand(std::uint16_t server_id, std::uint16_t table);
    engine::Result<std::vector<RunningHand>> running_hands(std::uint16_t server_id);
    // Takes `cards` room cards (the insure value) from the account in one statement, so two rooms
    // starting at once can never spend the same cards. False, and nothing taken, when it holds fewer.
    engine::Result<bool> take_room_cards(std::uint32_t user_id, std::int64_t cards);
    // The private rooms of game server `server_id` that are still open: written as they change,
    // dropped as they close, read back when that server starts.
    engine::Result<void> keep_private_room(const KeptPrivateRoom& room);
    engine::Result<void> drop_private_room(std::uint16_t server_id, std::uint32_t number);
    engine::Result<std::vector<KeptPrivateRoom>> kept_private_rooms(std::uint16_t server_id);
    // The rooms `user_id` played in, newest first, at most `limit`, without their hands.
    engine::Result<std::vector<StoredRoom>> rooms_of_user(std::uint32_t user_id, unsigned limit);
    // One room with its hands.
    engine::Result<std::optional<StoredRoom>> room(int record_id);

private:
    LogonStore(std::unique_ptr<sql::Database> database, unsigned password_iterations);
    engine::Result<void> migrate();
    engine::Result<std::optional<Account>> find_account_nolock(const char* sql, std::int64_t id, std::string_view name);
    engine::Result<std::vector<FinishedRoomPlayer>> players_nolock(int record_id);
    engine::Result<void> drop_running_hand_nolock(std::uint16_t server_id, std::uint16_t table);
    engine::Result<void> keep_private_room_nolock(const KeptPrivateRoom& room);
    engine::Result<int> insert_room_nolock(const FinishedRoom& room);
    engine::Result<void> insert_hands_nolock(int record_id, int first_index, const std::vector<FinishedHand>& hands);

    std::mutex m_mutex;
    std::unique_ptr<sql::Database> m_database;
    unsigned m_password_iterations;
    VerifiedPasswords m_verified;
};

} // namespace kqsrv
