// The logon server's storage on its own: the file, the schema version, hashed passwords, and
// input that only ever is data.

#include "tests/server/logon/LogonFixture.h"

#include "server/logon/PasswordWorkers.h"

#include <sqlite3.h>

#include <atomic>
#include <set>
#include <thread>

namespace logontest {

namespace {

// The raw file, read with SQLite itself, to see what is really stored.
std::vector<std::string> column(const std::filesystem::path& file, const char* sql)
{
    // Starts null so that the close at the end is harmless even if the open leaves no handle
    // behind.
    sqlite3* db = nullptr;
    std::vector<std::string> values;
    // Opened read-only, so looking at the file can neither create nor change it. A file that can't
    // be opened gives an empty list, which then fails the caller's comparison instead of raising
    // an error of its own.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        // The -1 tells SQLite to read the query up to its closing zero. A query that doesn't
        // compile, for instance because its table is gone, also ends in an empty list.
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                // The pointer belongs to the statement and dies with the next step, so the text is
                // copied at once. SQLite turns numbers into text here, which is why a version of 4
                // is compared as "4". A NULL column becomes an empty string and can't be told from
                // an empty text.
                const unsigned char* text = sqlite3_column_text(statement, 0);
                values.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
            }
        }
        // Outside the inner if, because finalizing a null statement does nothing. It has to come
        // before the close: SQLite refuses to close a connection that still has statements.
        sqlite3_finalize(statement);
    }
    // SQLite usually hands out a handle even when the open fails, so the close is done on both
    // paths.
    sqlite3_close(db);
    return values;
}

// Builds an account that differs between tests only in name and password. The 3 in insure is
// relied on elsewhere: the reopen test reads it back, and the room card test takes 2 from it and
// expects 1 to be left.
kqsrv::NewAccount new_account(const std::string& name, const std::string& password = "secret-words")
{
    kqsrv::NewAccount account;
    account.accounts = name;
    account.password = password;
    account.nickname = "名字";
    account.insure = 3;
    return account;
}

TEST(LogonStore, creates_its_folder_and_keeps_accounts_across_a_reopen)
{
    engine::LogCapture capture;
    // The test makes neither "nested" nor "data" itself, so open has to create the missing levels.
    std::filesystem::path folder = scratch_folder(test_name()) / "nested" / "data";
    std::uint32_t user_id = 0;
    {
        // The inner block destroys this store before the file is opened again, so what the second
        // store finds must have come from disk and not from memory.
        auto store = kqsrv::LogonStore::open(folder, 100);
        ASSERT_FALSE(store.is_error()) << store.error().message;
        auto version = store.value()->schema_version();
        ASSERT_FALSE(version.is_error());
        EXPECT_EQ(version.value(), kqsrv::LogonStore::kSchemaVersion);
        auto created = store.value()->create_account(new_account("WeiXinkeep"));
        ASSERT_FALSE(created.is_error()) << created.error().message;
        user_id = created.value().user_id;
        EXPECT_EQ(created.value().insure, 3);
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "logon.sqlite"));
    // Masks out the owner's bits and expects nothing to remain. Mode 0600 passes, while 0640 would
    // leave the group's read bit and fail.
    auto perms = std::filesystem::status(folder / "logon.sqlite").permissions();
    EXPECT_EQ(
        perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all), std::filesystem::perms::none);

    auto reopened = kqsrv::LogonStore::open(folder, 100);
    ASSERT_FALSE(reopened.is_error()) << reopened.error().message;
    auto found = reopened.value()->find_account("WeiXinkeep");
    ASSERT_FALSE(found.is_error());
    ASSERT_TRUE(found.value());
    // The id given out before the reopen must still name the same account, and the nickname checks
    // that text outside ASCII survives the file.
    EXPECT_EQ(found.value()->user_id, user_id);
    EXPECT_EQ(found.value()->nickname, "名字");
    auto checked = reopened.value()->check_password(user_id, "secret-words");
    ASSERT_FALSE(checked.is_error());
    EXPECT_TRUE(checked.value());
    // A new folder gets a single version row holding the current number. A folder that was
    // upgraded keeps its earlier row as well, as the schema-one test shows.
    EXPECT_EQ(column(folder / "logon.sqlite", "SELECT version FROM schema_version"), std::vector<std::string> { "4" });
}

TEST(LogonStore, keeps_only_salted_hashes_of_passwords)
{
    engine::LogCapture capture;
    std::filesystem::path folder = scratch_folder(test_name());
    auto store = kqsrv::LogonStore::open(folder, 100);
    ASSERT_FALSE(store.is_error());
    // Both accounts get the same password on purpose: without a salt for each account their stored
    // hashes would be equal.
    auto first = store.value()->create_account(new_account("WeiXinone", "same-password"));
    auto second = store.value()->create_account(new_account("WeiXintwo", "same-password"));
    ASSERT_FALSE(first.is_error());
    ASSERT_FALSE(second.is_error());

    // Ordered by user_id so that the result doesn't depend on how SQLite walks the table. Reading
    // the raw column shows what is on disk, not what the store chooses to report.
    auto hashes = column(folder / "logon.sqlite", "SELECT password_hash FROM accounts ORDER BY user_id");
    ASSERT_EQ(hashes.size(), 2u);
    EXPECT_NE(hashes[0], hashes[1]); // the same password, different salts
    // The password must not appear anywhere in the stored text, and the 100 in the prefix is the
    // number given to open, so each hash carries the count it was made with.
    for (const std::string& hash : hashes) {
        EXPECT_EQ(hash.find("same-password"), std::string::npos);
        EXPECT_TRUE(hash.starts_with("pbkdf2-sha256$100$"));
    }
    // Near misses: a changed last letter, nothing at all, and a trailing blank. The last one would
    // be accepted if the password were trimmed before the comparison.
    struct Case {
        const char* password;
        bool accepted;
    } cases[] = { { "same-password", true }, { "same-passwore", false }, { "", false }, { "same-password ", false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        auto checked = store.value()->check_password(first.value().user_id, c.password);
        ASSERT_FALSE(checked.is_error());
        EXPECT_EQ(checked.value(), c.accepted);
    }
    // An id without an account is an ordinary "no", not an error, so a caller gets the same answer
    // as for a wrong password.
    auto unknown = store.value()->check_password(9999, "same-password");
    ASSERT_FALSE(unknown.is_error());
    EXPECT_FALSE(unknown.value());
}

TEST(LogonStore, texts_that_look_like_sql_are_stored_as_they_are)
{
    engine::LogCapture capture;
    std::filesystem::path folder = scratch_folder(test_name());
    auto store = kqsrv::LogonStore::open(folder, 100);
    ASSERT_FALSE(store.is_error());
    // Each text would change a statement it was pasted into: the first closes a quoted value and
    // its bracket and then drops the table, the second makes a condition hold for every row, the
    // third tries the same with a double quote.
    const std::string hostile[] = { "x'); DROP TABLE accounts; --", "' OR '1'='1", "\"; DELETE FROM rooms; --" };
    for (const std::string& text : hostile) {
        SCOPED_TRACE(text);
        // The same text goes in as account name, nickname and location, so it passes through
        // creation, update and lookup.
        kqsrv::NewAccount account = new_account(text);
        account.nickname = text;
        auto created = store.value()->create_account(account);
        ASSERT_FALSE(created.is_error()) << created.error().message;
        // Only the location is set in the change. The nickname check further down also shows that
        // fields left unset keep their stored value.
        kqsrv::ProfileChange change;
        change.location = text;
        ASSERT_FALSE(store.value()->change_profile(created.value().user_id, change).is_error());
        auto found = store.value()->find_account(text);
        ASSERT_FALSE(found.is_error());
        ASSERT_TRUE(found.value());
        EXPECT_EQ(found.value()->accounts, text);
        EXPECT_EQ(found.value()->nickname, text);
        EXPECT_EQ(found.value()->location, text);
    }
    // Three rows mean the table is still there and no row was lost or added. Had it been dropped,
    // the query would not compile and the list would be empty.
    EXPECT_EQ(column(folder / "logon.sqlite", "SELECT COUNT(*) FROM accounts"), std::vector<std::string> { "3" });
    // The first text is used as a name again: it must be recognised as the same name, and the
    // refusal must carry its own code so that callers can tell it from a storage failure.
    auto taken = store.value()->create_account(new_account(hostile[0]));
    ASSERT_TRUE(taken.is_error());
    EXPECT_EQ(taken.error().code, kqsrv::LogonStore::kAccountTaken);
}

TEST(LogonStore, a_schema_one_folder_gains_the_kept_private_rooms_and_keeps_its_accounts)
{
    engine::LogCapture capture;
    std::filesystem::path folder = scratch_folder(test_name());
    std::uint32_t user_id = 0;
    {
        // Closed at the end of the block, so the raw connection below changes the file while no
        // store holds it.
        auto store = kqsrv::LogonStore::open(folder, 100);
        ASSERT_FALSE(store.is_error());
        user_id = store.value()->create_account(new_account("WeiXinold")).value().user_id;
    }
    sqlite3* db = nullptr; // back to what a schema-1 server left
    ASSERT_EQ(sqlite3_open((folder / "logon.sqlite").c_str(), &db), SQLITE_OK);
    // The index goes before the column, because SQLite won't drop a column that an index still
    // uses. sqlite3_exec stops at the first statement that fails, so one SQLITE_OK covers the
    // whole list.
    ASSERT_EQ(sqlite3_exec(db,
                  "DROP TABLE private_rooms; DROP TABLE running_hands; DROP INDEX rooms_by_open_key; "
                  "ALTER TABLE rooms DROP COLUMN open_key; UPDATE schema_version SET version = 1",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);

    auto store = kqsrv::LogonStore::open(folder, 100);
    ASSERT_FALSE(store.is_error()) << store.error().message;
    // The account written before the file was set back must come through the upgrade with its 3
    // cards.
    EXPECT_EQ(store.value()->find_account(user_id).value()->insure, 3);
    // The upgrade adds a row for the version it reaches and leaves the old one in place: 1 and 4,
    // with no rows for 2 and 3.
    EXPECT_EQ(column(folder / "logon.sqlite", "SELECT version FROM schema_version ORDER BY version"),
        (std::vector<std::string> { "1", "4" }));

    // Kept rooms: per server, replaced whole, dropped.
    ASSERT_FALSE(store.value()->keep_private_room({ 1, 110001, { 1, 2, 3 } }).is_error());
    // Same server and room number as the line before, so this state takes the place of { 1, 2, 3
    // }. The checks below expect one room with { 4, 5 }, neither two rooms nor a joined state.
    ASSERT_FALSE(store.value()->keep_private_room({ 1, 110001, { 4, 5 } }).is_error());
    ASSERT_FALSE(store.value()->keep_private_room({ 2, 120001, { 6 } }).is_error());
    auto kept = store.value()->kept_private_rooms(1);
    ASSERT_FALSE(kept.is_error());
    ASSERT_EQ(kept.value().size(), 1u);
    EXPECT_EQ(kept.value()[0].state, (std::vector<std::uint8_t> { 4, 5 }));
    // A drop names both server and room number. Server 2's room must outlast it.
    ASSERT_FALSE(store.value()->drop_private_room(1, 110001).is_error());
    EXPECT_TRUE(store.value()->kept_private_rooms(1).value().empty());
    EXPECT_EQ(store.value()->kept_private_rooms(2).value().size(), 1u);

    // Room cards are taken only when there are enough, and never below zero.
    EXPECT_TRUE(store.value()->take_room_cards(user_id, 2).value());
    // The account starts with 3 cards and the first call leaves 1. Asking for 2 again must answer
    // false and take nothing, so 1 is still there afterwards, not 0 or -1.
    EXPECT_FALSE(store.value()->take_room_cards(user_id, 2).value());
    EXPECT_EQ(store.value()->find_account(user_id).value()->insure, 1);
    // A missing account gives the same plain false as too few cards, and no error.
    EXPECT_FALSE(store.value()->take_room_cards(user_id + 1000, 1).value()) << "no such account";
}

TEST(LogonStore, running_hands_are_kept_per_table_and_leave_with_the_record_that_ends_them)
{
    engine::LogCapture capture;
    auto store = kqsrv::LogonStore::open(scratch_folder(test_name()), 100);
    ASSERT_FALSE(store.is_error());
    kqsrv::LogonStore& s = *store.value();
    // The values are server, table and log bytes. Server and table together identify a hand, so
    // the four calls below leave three hands, two of them on server 1.
    ASSERT_FALSE(s.keep_running_hand({ 1, 3, { 1 } }).is_error());
    ASSERT_FALSE(s.keep_running_hand({ 1, 3, { 1, 2 } }).is_error()) << "a newer log replaces the last";
    ASSERT_FALSE(s.keep_running_hand({ 1, 0, { 9 } }).is_error());
    ASSERT_FALSE(s.keep_running_hand({ 2, 3, { 7 } }).is_error()) << "another server's table 3";
    auto running = s.running_hands(1);
    ASSERT_FALSE(running.is_error());
    ASSERT_EQ(running.value().size(), 2u);
    // Table 0 was kept after table 3 but comes first: the list is ordered by table, not by time of
    // writing.
    EXPECT_EQ(running.value()[0].table, 0u);
    EXPECT_EQ(running.value()[1].log, (std::vector<std::uint8_t> { 1, 2 }));

    kqsrv::FinishedRoom room;
    // Each player is given as user id, nickname and total score. The id 10 is what the lookup by
    // user relies on below.
    room.players = { { 10, "a", 1 }, { 11, "b", -1 } };
    room.hands.push_back({});
    room.hands[0].scores = { 1, -1 };
    // The second argument names the running hand that this record ends. Its log is empty, since
    // server and table are enough to find it. Afterwards table 3 of server 1 must be gone, while
    // table 0 and the other server's table 3 remain.
    ASSERT_FALSE(s.store_finished_room(room, kqsrv::RunningHand { 1, 3, {} }).is_error());
    running = s.running_hands(1);
    ASSERT_EQ(running.value().size(), 1u);
    EXPECT_EQ(running.value()[0].table, 0u);
    EXPECT_EQ(s.rooms_of_user(10, 5).value().size(), 1u);
    EXPECT_EQ(s.running_hands(2).value().size(), 1u);
    ASSERT_FALSE(s.drop_running_hand(1, 0).is_error());
    EXPECT_TRUE(s.running_hands(1).value().empty());
}

// The steps of several tables committed together, and a room hand's record that carries the
// room's state after it: both leave the store agreeing, whatever moment the process dies at.
TEST(LogonStore, steps_of_several_tables_and_a_room_hand_with_its_room_state_are_each_one_commit)
{
    engine::LogCapture capture;
    auto store = kqsrv::LogonStore::open(scratch_folder(test_name()), 100);
    ASSERT_FALSE(store.is_error());
    kqsrv::LogonStore& s = *store.value();
    // Table 0 appears twice in one batch, so the order of the vector matters: { 1, 2 } comes last
    // and must win over { 1 }. Three steps therefore leave two hands.
    const std::vector<kqsrv::RunningHand> steps { { 1, 0, { 1 } }, { 1, 4, { 4, 4 } }, { 1, 0, { 1, 2 } } };
    ASSERT_FALSE(s.keep_running_hands(steps).is_error());
    auto running = s.running_hands(1);
    ASSERT_EQ(running.value().size(), 2u);
    EXPECT_EQ(running.value()[0].log, (std::vector<std::uint8_t> { 1, 2 })) << "the later step of table 0";

    // The state before the hand. The call below must replace it with { 1, 1 }.
    ASSERT_FALSE(s.keep_private_room({ 1, 110001, { 1, 0 } }).is_error());
    kqsrv::FinishedRoom room;
    room.room_key = "1:110001";
    room.players = { { 10, "a", 1 }, { 11, "b", -1 } };
    room.hands.push_back({});
    room.hands[0].scores = { 1, -1 };
    // One call does three things: it stores the hand's record, removes the running hand of table 4
    // and replaces the kept room's state. The checks after it look at each of these, and table 0
    // must be the one hand still running.
    ASSERT_FALSE(
        s.store_room_hand(room, kqsrv::RunningHand { 1, 4, {} }, kqsrv::KeptPrivateRoom { 1, 110001, { 1, 1 } })
            .is_error());
    auto kept = s.kept_private_rooms(1);
    ASSERT_EQ(kept.value().size(), 1u);
    EXPECT_EQ(kept.value()[0].state, (std::vector<std::uint8_t> { 1, 1 }));
    EXPECT_EQ(s.running_hands(1).value().size(), 1u);
    EXPECT_EQ(s.rooms_of_user(10, 5).value().size(), 1u);
}

TEST(LogonStore, refuses_data_written_by_a_newer_schema)
{
    engine::LogCapture capture;
    std::filesystem::path folder = scratch_folder(test_name());
    {
        // Makes a valid folder first, so that the version row added below is the only reason to
        // refuse it.
        auto store = kqsrv::LogonStore::open(folder, 100);
        ASSERT_FALSE(store.is_error());
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder / "logon.sqlite").c_str(), &db), SQLITE_OK);
    // The 99 is added beside the row already there, so open has to go by the highest version and
    // not by whichever row it reads first.
    ASSERT_EQ(
        sqlite3_exec(db, "INSERT INTO schema_version (version) VALUES (99)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    auto reopened = kqsrv::LogonStore::open(folder, 100);
    ASSERT_TRUE(reopened.is_error());
    // Matches one word of the message. Rewording that error without "newer" breaks this test.
    EXPECT_NE(reopened.error().message.find("newer"), std::string::npos);
}

TEST(LogonStore, a_room_is_stored_whole_and_read_back_with_its_hands_in_order)
{
    engine::LogCapture capture;
    auto store = kqsrv::LogonStore::open(scratch_folder(test_name()), 100);
    ASSERT_FALSE(store.is_error());
    kqsrv::FinishedRoom room;
    room.room_num = 123456;
    room.players = { { 1, "甲", 5 }, { 2, "乙", -5 } };
    // Only the date is filled in. The weekday stays unset, and the check below expects 2 for 31
    // December 2024 (Sunday counts as 0), so the store has to work it out from the date.
    room.played.wYear = 2024;
    room.played.wMonth = 12;
    room.played.wDay = 31;
    for (int i = 0; i < 3; ++i) {
        // Each hand gets its own scores and last replay byte, so hands that came back in the wrong
        // order would show. Hand 2 has scores { 2, -2 } and replay 1, 2, 2.
        kqsrv::FinishedHand hand;
        hand.scores = { i, -i };
        // The replay is binary and is passed with its length. Hand 0 ends in a zero byte: a replay
        // cut at the first zero would end in 2, and the check on its last byte would fail.
        const char bytes_of_replay[] = { 1, 2, static_cast<char>(i) };
        hand.replay = datastream(bytes_of_replay, 3);
        room.hands.push_back(hand);
    }
    auto id = store.value()->store_finished_room(room);
    ASSERT_FALSE(id.is_error()) << id.error().message;
    auto read = store.value()->room(id.value());
    ASSERT_FALSE(read.is_error());
    ASSERT_TRUE(read.value());
    const kqsrv::StoredRoom& back = *read.value();
    EXPECT_EQ(back.room_num, 123456);
    EXPECT_EQ(back.played.wDayOfWeek, 2); // a Tuesday
    ASSERT_EQ(back.players.size(), 2u);
    EXPECT_EQ(back.players[1].nickname, "乙");
    EXPECT_EQ(back.players[1].total_score, -5);
    ASSERT_EQ(back.hands.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.hands[static_cast<std::size_t>(i)].scores, (std::vector<int> { i, -i }));
        EXPECT_EQ(back.hands[static_cast<std::size_t>(i)].replay.back(), static_cast<char>(i));
    }
    auto lists = store.value()->rooms_of_user(2, 10);
    ASSERT_FALSE(lists.is_error());
    ASSERT_EQ(lists.value().size(), 1u);
    // Lists come without the hands; those are read with room() by the record's id.
    EXPECT_TRUE(lists.value()[0].hands.empty());
    // User 3 played in no room, which gives an empty list and no error.
    auto none = store.value()->rooms_of_user(3, 10);
    ASSERT_FALSE(none.is_error());
    EXPECT_TRUE(none.value().empty());
}

} // namespace

} // namespace logontest

namespace logontest {

namespace {

// Builds a record holding one hand. The scores belong to that hand alone, while the totals are the
// players' standing after it, and the length of totals sets the number of players. The scores must
// not be empty, because the first one goes into the replay.
kqsrv::FinishedRoom keyed_hand(const std::string& key, bool first, std::vector<int> scores, std::vector<int> totals)
{
    kqsrv::FinishedRoom room;
    room.room_num = 110001;
    room.room_key = key;
    room.first_hand = first;
    // User ids follow the seats, seat 0 being user 1. User 1 therefore sits in each record made
    // here, which the count at the end of the next test depends on.
    for (std::size_t seat = 0; seat < totals.size(); ++seat)
        room.players.push_back({ static_cast<std::uint32_t>(seat + 1), "玩家", totals[seat] });
    kqsrv::FinishedHand hand;
    hand.scores = std::move(scores);
    // Read from hand.scores, because the parameter was moved from on an earlier line and no longer
    // holds the values.
    const char replay[] = { 9, static_cast<char>(hand.scores[0]) };
    hand.replay = datastream(replay, 2);
    room.hands.push_back(std::move(hand));
    return room;
}

} // namespace

TEST(LogonStore, a_private_rooms_hands_go_into_one_record_and_old_records_stay_readable)
{
    engine::LogCapture capture;
    std::filesystem::path folder = scratch_folder(test_name());
    int old_id = 0;
    {
        auto store = kqsrv::LogonStore::open(folder, 100);
        ASSERT_FALSE(store.is_error());
        // The empty key stands for a record made before rooms had keys. It is written first so
        // that it goes through the upgrade below.
        old_id = store.value()->store_finished_room(keyed_hand("", true, { 1, -1 }, { 1, -1 })).value();
    }
    sqlite3* db = nullptr; // back to what a schema-2 server left, with its record
    ASSERT_EQ(sqlite3_open((folder / "logon.sqlite").c_str(), &db), SQLITE_OK);
    // Schema 2 already had private_rooms, so unlike in the schema-one test that table stays. The
    // version rows are replaced by a single 2, which is where the upgrade has to start.
    ASSERT_EQ(sqlite3_exec(db,
                  "DROP TABLE running_hands; DROP INDEX rooms_by_open_key; ALTER TABLE rooms DROP COLUMN open_key; "
                  "DELETE FROM schema_version; INSERT INTO schema_version (version) VALUES (2)",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);

    auto store = kqsrv::LogonStore::open(folder, 100);
    ASSERT_FALSE(store.is_error()) << store.error().message;
    EXPECT_EQ(store.value()->schema_version().value(), 4);
    auto old = store.value()->room(old_id);
    ASSERT_FALSE(old.is_error());
    ASSERT_TRUE(old.value());
    EXPECT_EQ(old.value()->hands.size(), 1u);

    // Two hands of room 1:110001, then the number's next room; another server's room of the same
    // number and an unkeyed hand stay apart.
    auto& s = *store.value();
    // A first hand opens a new record and returns its id; later hands with the same key must
    // return that id again.
    int first = s.store_room_hand(keyed_hand("1:110001", true, { 3, -3 }, { 3, -3 })).value();
    int other = s.store_room_hand(keyed_hand("2:110001", true, { 5, -5 }, { 5, -5 })).value();
    // Server 2's hand was stored in between, so the record to continue has to be found by its key
    // and not by being the latest.
    EXPECT_EQ(s.store_room_hand(keyed_hand("1:110001", false, { -1, 1 }, { 2, -2 })).value(), first);
    // Without a key there is nothing to continue, so even a hand not marked as first gets a record
    // of its own.
    int unkeyed = s.store_room_hand(keyed_hand("", false, { 7, -7 }, { 7, -7 })).value();
    // The key was used before, but a first hand starts afresh: the next hand must join this record
    // and leave the earlier room at two hands.
    int again = s.store_room_hand(keyed_hand("1:110001", true, { 4, -4 }, { 4, -4 })).value();
    EXPECT_EQ(s.store_room_hand(keyed_hand("1:110001", false, { 1, -1 }, { 5, -5 })).value(), again);
    // A set drops duplicates, so a size of 5 proves that no two of these ids are equal.
    EXPECT_EQ(std::set<int>({ old_id, first, other, unkeyed, again }).size(), 5u);

    auto room = s.room(first);
    ASSERT_TRUE(room.value());
    ASSERT_EQ(room.value()->hands.size(), 2u);
    EXPECT_EQ(room.value()->hands[0].scores, (std::vector<int> { 3, -3 }));
    EXPECT_EQ(room.value()->hands[1].scores, (std::vector<int> { -1, 1 }));
    // 3 from the first hand and -1 from the second make 2, the total passed along with the second
    // hand.
    EXPECT_EQ(room.value()->players[0].total_score, 2) << "the running total after the last hand";
    EXPECT_EQ(s.room(again).value()->hands.size(), 2u);
    EXPECT_EQ(s.room(other).value()->hands.size(), 1u);
    // User 1 sits in all five records, which hold seven hands between them. A listing that counted
    // hands would give 7.
    auto listed = s.rooms_of_user(1, 10);
    ASSERT_FALSE(listed.is_error());
    EXPECT_EQ(listed.value().size(), 5u) << "each room once";
}

TEST(VerifiedPasswords, only_the_same_password_against_the_same_stored_hash_matches_while_fresh)
{
    kqsrv::VerifiedPasswords recent;
    // The entry ties user id, stored hash and password together. Each refusal below changes
    // exactly one of the three.
    recent.remember(7, "hash-a", "secret");
    EXPECT_TRUE(recent.matches(7, "hash-a", "secret"));
    EXPECT_FALSE(recent.matches(7, "hash-a", "Secret"));
    EXPECT_FALSE(recent.matches(7, "hash-b", "secret")) << "a changed password hash voids the entry";
    EXPECT_FALSE(recent.matches(8, "hash-a", "secret"));

    // A lifetime of zero avoids waiting in the test. The clock may not have moved between the two
    // calls, so an age equal to the lifetime must already count as too old.
    kqsrv::VerifiedPasswords stale(std::chrono::seconds(0));
    stale.remember(7, "hash-a", "secret");
    EXPECT_FALSE(stale.matches(7, "hash-a", "secret")) << "past its lifetime";

    // Room for two entries, but three are remembered. Only the newest is checked, which leaves
    // open which older one has to go.
    kqsrv::VerifiedPasswords small(std::chrono::minutes(1), 2);
    for (std::uint32_t id = 1; id <= 3; ++id)
        small.remember(id, "h", "p");
    EXPECT_TRUE(small.matches(3, "h", "p")) << "a full memory makes room for the newest";
}

} // namespace logontest

TEST(PasswordWorkersTest, without_threads_a_job_ends_before_run_returns_and_with_threads_it_runs_elsewhere)
{
    // Not atomic and without a lock: the worker writes it, and this thread reads it only after the
    // worker has been joined.
    std::thread::id ran_on;
    {
        // With zero threads the job runs on the caller's own thread inside run, so the result can
        // be read on the very next line.
        kqsrv::PasswordWorkers inline_workers(0);
        inline_workers.run([&] { ran_on = std::this_thread::get_id(); });
        EXPECT_EQ(ran_on, std::this_thread::get_id());
    }
    std::atomic<bool> done { false };
    {
        // The block ends right after the job is queued, so the destructor must let the job run
        // rather than discard it. If it were discarded, done would stay false and ran_on would
        // still hold this thread's id from the block above.
        kqsrv::PasswordWorkers workers(1);
        workers.run([&] {
            ran_on = std::this_thread::get_id();
            done = true;
        });
    } // joins after the queued job
    EXPECT_TRUE(done);
    EXPECT_NE(ran_on, std::this_thread::get_id());
}
