/*
 * Keeps accounts, room records with their hands, and the unfinished state of game servers in one
 * SQLite file. open() makes the directory, opens the file and brings its schema up to date before
 * anyone gets the store. Access to the database is guarded by m_mutex: public methods take it, and
 * the _nolock helpers expect their caller to hold it, which lets several of them share one lock
 * and one transaction. Password hashing and checking are kept outside that lock. TRY passes an
 * error straight to the caller, so in a method with a transaction the commit is reached only if
 * each step before it worked.
 */
#include "server/logon/LogonStore.h"

#include "server/logon/Database.h"
#include "server/logon/PasswordHash.h"

#include "engine/core/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>

namespace kqsrv {

namespace {

// Databases at version 1 or later skip this text, so a change to a table belongs in a new version,
// not here. The UNIQUE columns are the last word on names and game ids when two writers meet.
// AUTOINCREMENT does not reuse ids, so a higher record_id is always the later record, which
// rooms_of_user relies on. The index serves that same lookup.
constexpr const char* kSchemaV1 = R"sql(
CREATE TABLE accounts (
    user_id       INTEGER PRIMARY KEY AUTOINCREMENT,
    accounts      TEXT    NOT NULL UNIQUE,
    password_hash TEXT    NOT NULL,
    game_id       INTEGER NOT NULL UNIQUE,
    face_id       INTEGER NOT NULL DEFAULT 0,
    gender        INTEGER NOT NULL DEFAULT 0,
    nickname      TEXT    NOT NULL DEFAULT '',
    head_url      TEXT    NOT NULL DEFAULT '',
    channel       TEXT    NOT NULL DEFAULT '',
    location      TEXT    NOT NULL DEFAULT '',
    score         INTEGER NOT NULL DEFAULT 0,
    insure        INTEGER NOT NULL DEFAULT 0,
    kept_value    INTEGER NOT NULL DEFAULT 0,
    spreader_id   INTEGER NOT NULL DEFAULT 0,
    kept_flag     INTEGER NOT NULL DEFAULT 0,
    star_total    INTEGER NOT NULL DEFAULT 0,
    star_count    INTEGER NOT NULL DEFAULT 0,
    last_ip       TEXT    NOT NULL DEFAULT '',
    created_at    INTEGER NOT NULL,
    last_logon_at INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE rooms (
    record_id    INTEGER PRIMARY KEY AUTOINCREMENT,
    room_num     INTEGER NOT NULL,
    played_at    TEXT    NOT NULL,
    spare_text   TEXT    NOT NULL DEFAULT '',
    spare_value1 INTEGER NOT NULL DEFAULT 0,
    spare_value2 INTEGER NOT NULL DEFAULT 0,
    stored_at    INTEGER NOT NULL
);
CREATE TABLE room_players (
    record_id   INTEGER NOT NULL REFERENCES rooms(record_id) ON DELETE CASCADE,
    seat        INTEGER NOT NULL,
    user_id     INTEGER NOT NULL,
    nickname    TEXT    NOT NULL,
    total_score INTEGER NOT NULL,
    PRIMARY KEY (record_id, seat)
);
CREATE INDEX room_players_by_user ON room_players(user_id, record_id);
CREATE TABLE hands (
    child_id     INTEGER PRIMARY KEY AUTOINCREMENT,
    record_id    INTEGER NOT NULL REFERENCES rooms(record_id) ON DELETE CASCADE,
    hand_index   INTEGER NOT NULL,
    spare_int    INTEGER NOT NULL DEFAULT 0,
    scores       BLOB    NOT NULL,
    replay       BLOB    NOT NULL,
    played_at    TEXT    NOT NULL,
    spare_text   TEXT    NOT NULL DEFAULT '',
    spare_value1 INTEGER NOT NULL DEFAULT 0,
    spare_value2 INTEGER NOT NULL DEFAULT 0,
    UNIQUE (record_id, hand_index)
);
)sql";

// The order is tied to the column numbers 0 to 16 in account_from_row: a column added or moved
// here has to be added or moved there too. password_hash is not in the list, so an Account does
// not carry it.
constexpr const char* kAccountColumns
    = "user_id, game_id, accounts, nickname, face_id, gender, score, insure, kept_value, spreader_id, kept_flag, "
      "star_total, star_count, head_url, channel, location, last_ip";

std::int64_t now_seconds()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

// Reads by position, so the row must come from a query that selects kAccountColumns and has been
// stepped onto a result.
Account account_from_row(const sql::Statement& row)
{
    Account account;
    account.user_id = static_cast<std::uint32_t>(row.column_int(0));
    account.game_id = static_cast<std::uint32_t>(row.column_int(1));
    account.accounts = row.column_text(2);
    account.nickname = row.column_text(3);
    account.face_id = static_cast<std::uint16_t>(row.column_int(4));
    account.gender = static_cast<std::uint8_t>(row.column_int(5));
    account.score = row.column_int(6);
    account.insure = row.column_int(7);
    account.kept_value = static_cast<std::uint32_t>(row.column_int(8));
    account.spreader_id = static_cast<std::uint32_t>(row.column_int(9));
    account.kept_flag = static_cast<std::uint8_t>(row.column_int(10));
    account.star_total = static_cast<std::uint32_t>(row.column_int(11));
    account.star_count = static_cast<std::uint32_t>(row.column_int(12));
    account.head_url = row.column_text(13);
    account.channel = row.column_text(14);
    account.location = row.column_text(15);
    account.last_ip = row.column_text(16);
    return account;
}

// "YYYY-MM-DD HH:MM:SS.mmm"; the day of the week follows from the date when read back.
std::string time_text(const tagRecordTime& time)
{
    // Padding with zeros gives every part its fixed width: 5 March 2024, 9:07:02 and 45
    // milliseconds becomes "2024-03-05 09:07:02.045".
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", time.wYear, time.wMonth, time.wDay,
        time.wHour, time.wMinute, time.wSecond, time.wMilliseconds);
    return text;
}

// The inverse of time_text. All seven numbers must be found; otherwise the function returns the
// time as it was default-made, without an error.
tagRecordTime parse_time_text(const std::string& text)
{
    tagRecordTime time;
    unsigned values[7] = {};
    if (std::sscanf(text.c_str(), "%u-%u-%u %u:%u:%u.%u", &values[0], &values[1], &values[2], &values[3], &values[4],
            &values[5], &values[6])
        != 7)
        return time;
    time.wYear = static_cast<std::uint16_t>(values[0]);
    time.wMonth = static_cast<std::uint16_t>(values[1]);
    time.wDay = static_cast<std::uint16_t>(values[2]);
    time.wHour = static_cast<std::uint16_t>(values[3]);
    time.wMinute = static_cast<std::uint16_t>(values[4]);
    time.wSecond = static_cast<std::uint16_t>(values[5]);
    time.wMilliseconds = static_cast<std::uint16_t>(values[6]);
    std::chrono::year_month_day date { std::chrono::year(time.wYear), std::chrono::month(time.wMonth),
        std::chrono::day(time.wDay) };
    // The weekday counts from 0 for Sunday, so 5 March 2024, a Tuesday, gives 2. A date that does
    // not exist, such as 30 February, keeps its numbers but gets no weekday.
    if (date.ok())
        time.wDayOfWeek = static_cast<std::uint16_t>(std::chrono::weekday(std::chrono::sys_days(date)).c_encoding());
    return time;
}

// Stores each score as four bytes, lowest first, whatever the byte order of the machine, so the
// file can move between machines. The score -2 becomes 0xFFFFFFFE and is written as FE FF FF FF.
std::vector<std::uint8_t> scores_blob(const std::vector<int>& scores)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(4 * scores.size());
    for (int score : scores) {
        auto bits = static_cast<std::uint32_t>(score);
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    return bytes;
}

// The inverse of scores_blob. One to three bytes left over at the end are ignored, so a blob of 10
// bytes yields two scores.
std::vector<int> scores_from_blob(const std::vector<std::uint8_t>& bytes)
{
    std::vector<int> scores;
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        // The top byte is made unsigned before the shift, because a value of 0x80 or more moved up
        // by 24 does not fit a signed int.
        std::uint32_t bits = bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16)
            | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
        scores.push_back(static_cast<int>(bits));
    }
    return scores;
}

// A view, not a copy: it is good only while the stream lives and is not changed.
std::span<const std::uint8_t> bytes_of(const datastream& stream)
{
    return { reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size() };
}

// Game ids are what players tell each other: six digits, never starting with 0.
std::uint32_t random_game_id()
{
    // One generator per thread, seeded on first use, so drawing a number needs no lock.
    thread_local std::mt19937 generator { std::random_device {}() };
    return std::uniform_int_distribution<std::uint32_t>(100000, 999999)(generator);
}

} // namespace

LogonStore::LogonStore(std::unique_ptr<sql::Database> database, unsigned password_iterations)
    : m_database(std::move(database))
    , m_password_iterations(password_iterations)
{
}

LogonStore::~LogonStore() = default;

engine::Result<std::unique_ptr<LogonStore>> LogonStore::open(
    const std::filesystem::path& data_dir, unsigned password_iterations)
{
    std::error_code error;
    std::filesystem::create_directories(data_dir, error);
    if (error)
        return engine::Error { error.value(), "LOGON: cannot create " + data_dir.string() + ": " + error.message() };
    std::filesystem::path path = data_dir / "logon.sqlite";
    // Opening comes before the permissions are set, because a new file has to exist before its
    // mode can be changed.
    auto database = TRY(sql::Database::open(path.string()));
    // Password hashes and players' addresses: for the server's user only.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        std::filesystem::perm_options::replace, error);
    std::unique_ptr<LogonStore> store(new LogonStore(std::move(database), password_iterations));
    // A store whose migration fails is not returned, so callers never work on an old or half-known
    // schema.
    TRY(store->migrate());
    return store;
}

// Version 2: the open private rooms of each game server.
constexpr const char* kSchemaV2 = R"sql(
CREATE TABLE private_rooms (
    server_id INTEGER NOT NULL,
    number    INTEGER NOT NULL,
    state     BLOB    NOT NULL,
    kept_at   INTEGER NOT NULL,
    PRIMARY KEY (server_id, number)
);
)sql";

// Version 3: the running hand of each game server's tables.
constexpr const char* kSchemaV3 = R"sql(
CREATE TABLE running_hands (
    server_id INTEGER NOT NULL,
    table_no  INTEGER NOT NULL,
    log       BLOB    NOT NULL,
    kept_at   INTEGER NOT NULL,
    PRIMARY KEY (server_id, table_no)
);
)sql";

// Version 4: a private room's record stays open under its key while its hands are appended. Old
// records have no key and read as before.
constexpr const char* kSchemaV4 = R"sql(
ALTER TABLE rooms ADD COLUMN open_key TEXT;
CREATE UNIQUE INDEX rooms_by_open_key ON rooms(open_key) WHERE open_key IS NOT NULL;
)sql";

// Runs each step the file has not had yet, in order: a file at version 2 gets kSchemaV3 and
// kSchemaV4, a new one gets all four. To add a version, append a text, an `if` for it and raise
// kSchemaVersion; the earlier steps stay as they are.
engine::Result<void> LogonStore::migrate()
{
    std::lock_guard lock(m_mutex);
    TRY(m_database->execute("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL);"));
    int version = 0;
    {
        // MAX over an empty table gives one row holding NULL, which SQLite reads as the integer 0,
        // so a new file counts as version 0.
        auto statement = TRY(m_database->prepare("SELECT MAX(version) FROM schema_version"));
        if (TRY(statement.step()))
            version = static_cast<int>(statement.column_int(0));
    }
    // A newer schema is refused before anything is written, since this code does not know what its
    // tables mean.
    if (version > kSchemaVersion)
        return engine::Error::with_message(
            "LOGON: the data was written by a newer server (schema " + std::to_string(version) + ")");
    if (version == kSchemaVersion)
        return {};
    // The tables and the version row share one transaction. If the process dies halfway, the file
    // still has its old version and old tables, and the next start can repeat the whole upgrade.
    auto transaction = TRY(sql::Transaction::begin(*m_database));
    if (version < 1)
        TRY(m_database->execute(kSchemaV1));
    if (version < 2)
        TRY(m_database->execute(kSchemaV2));
    if (version < 3)
        TRY(m_database->execute(kSchemaV3));
    if (version < 4)
        TRY(m_database->execute(kSchemaV4));
    {
        // Each upgrade adds a row and leaves the older ones, which is why readers ask for
        // MAX(version).
        auto statement = TRY(m_database->prepare("INSERT INTO schema_version (version) VALUES (?1)"));
        TRY(statement.bind(1, kSchemaVersion).run());
    }
    TRY(transaction.commit());
    engine::log_format(engine::LogLevel::Info, "LOGON: storage schema %d made (from %d)", kSchemaVersion, version);
    return {};
}

engine::Result<int> LogonStore::schema_version()
{
    std::lock_guard lock(m_mutex);
    auto statement = TRY(m_database->prepare("SELECT MAX(version) FROM schema_version"));
    if (!TRY(statement.step()))
        return 0;
    return static_cast<int>(statement.column_int(0));
}

// The SQL has one parameter, and `name` decides what it gets: a non-empty name is bound as text,
// otherwise `id` is bound. No matching row is a success with an empty optional, not an error. The
// caller holds m_mutex.
engine::Result<std::optional<Account>> LogonStore::find_account_nolock(
    const char* sql, std::int64_t id, std::string_view name)
{
    auto statement = TRY(m_database->prepare(sql));
    if (name.empty())
        statement.bind(1, id);
    else
        statement.bind(1, name);
    if (!TRY(statement.step()))
        return std::optional<Account> {};
    return std::optional<Account>(account_from_row(statement));
}

engine::Result<std::optional<Account>> LogonStore::find_account(std::string_view accounts)
{
    // An empty name has to be answered here, because find_account_nolock would take it as the sign
    // to search by id.
    if (accounts.empty())
        return std::optional<Account> {};
    std::lock_guard lock(m_mutex);
    static const std::string sql = std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE accounts = ?1";
    return find_account_nolock(sql.c_str(), 0, accounts);
}

// The empty third argument makes the helper bind user_id.
engine::Result<std::optional<Account>> LogonStore::find_account(std::uint32_t user_id)
{
    std::lock_guard lock(m_mutex);
    static const std::string sql = std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE user_id = ?1";
    return find_account_nolock(sql.c_str(), user_id, {});
}

// For callers that have the plain password. A sign-in handler hashes on a worker and calls
// insert_account directly, which takes the lock itself.
engine::Result<Account> LogonStore::create_account(const NewAccount& account)
{
    // Hashing is the slow part: outside the lock.
    std::string hash = TRY(hash_password(account.password, m_password_iterations));
    return insert_account(account, hash);
}

// Expects the finished hash and does not look at account.password. It checks the name, then draws
// game ids until an insert succeeds, and returns the row as stored. The whole search runs under
// one lock, so other users of this store cannot get in between the checks and the insert.
engine::Result<Account> LogonStore::insert_account(const NewAccount& account, const std::string& hash)
{
    std::lock_guard lock(m_mutex);
    {
        // The UNIQUE column would stop a duplicate too, but this check gives the caller
        // kAccountTaken, the code by which a registration tells a taken name from a storage
        // failure.
        auto existing = TRY(m_database->prepare("SELECT 1 FROM accounts WHERE accounts = ?1"));
        if (TRY(existing.bind(1, account.accounts).step()))
            return engine::Error { kAccountTaken, "LOGON: account exists" };
    }
    // A clash of random game ids is rare; a few more draws settle it.
    for (int attempt = 0; attempt < 32; ++attempt) {
        std::uint32_t game_id = random_game_id();
        {
            auto taken = TRY(m_database->prepare("SELECT 1 FROM accounts WHERE game_id = ?1"));
            // A game id already in use costs one of the 32 attempts.
            if (TRY(taken.bind(1, game_id).step()))
                continue;
        }
        // The default nickname depends on the id drawn in this round, so it is made inside the
        // loop: id 123456 gives 玩家123456.
        std::string nickname = account.nickname.empty() ? "玩家" + std::to_string(game_id) : account.nickname;
        auto insert = TRY(m_database->prepare("INSERT INTO accounts (accounts, password_hash, game_id, face_id, "
                                              "gender, nickname, score, insure, channel, "
                                              "created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"));
        insert.bind(1, account.accounts)
            .bind(2, hash)
            .bind(3, game_id)
            .bind(4, account.face_id)
            .bind(5, account.gender)
            .bind(6, nickname)
            .bind(7, account.score)
            .bind(8, account.insure)
            .bind(9, account.channel)
            .bind(10, now_seconds());
        auto inserted = insert.run();
        if (inserted.is_error()) {
            // The error does not say which column clashed. If it was the game id, a new draw
            // helps; if it was the name, the remaining rounds fail as well and the check after the
            // loop reports the name as taken.
            if (sql::is_constraint_error(inserted.error()))
                continue; // another writer took the id (or the name) meanwhile: look again
            return inserted.release_error();
        }
        static const std::string sql = std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE user_id = ?1";
        // The row is read back so that the result also holds what the insert did not set, such as
        // the new user_id and the defaults of the schema.
        auto created = TRY(find_account_nolock(sql.c_str(), m_database->last_insert_id(), {}));
        if (!created)
            return engine::Error::with_message("LOGON: a new account vanished");
        return *created;
    }
    // Reached when all 32 rounds failed. Looking for the name once more separates a name taken by
    // another writer from a run of unlucky game ids.
    auto existing = TRY(m_database->prepare("SELECT 1 FROM accounts WHERE accounts = ?1"));
    if (TRY(existing.bind(1, account.accounts).step()))
        return engine::Error { kAccountTaken, "LOGON: account exists" };
    return engine::Error::with_message("LOGON: no free game id");
}

// password_hash takes and releases the lock before the slow check starts, so other calls are not
// held up by it. An unknown user gives false, the same as a wrong password.
engine::Result<bool> LogonStore::check_password(std::uint32_t user_id, std::string_view password)
{
    auto stored = TRY(password_hash(user_id));
    return stored && verify_password(password, *stored);
}

engine::Result<std::optional<std::string>> LogonStore::password_hash(std::uint32_t user_id)
{
    std::lock_guard lock(m_mutex);
    auto statement = TRY(m_database->prepare("SELECT password_hash FROM accounts WHERE user_id = ?1"));
    if (!TRY(statement.bind(1, user_id).step()))
        return std::optional<std::string> {};
    return std::optional<std::string>(statement.column_text(0));
}

// Overwrites the previous address, so a single address is kept per account. An unknown user_id
// changes no row and still counts as success.
engine::Result<void> LogonStore::record_sign_in(std::uint32_t user_id, std::string_view ip)
{
    std::lock_guard lock(m_mutex);
    auto statement
        = TRY(m_database->prepare("UPDATE accounts SET last_ip = ?1, last_logon_at = ?2 WHERE user_id = ?3"));
    return statement.bind(1, ip).bind(2, now_seconds()).bind(3, user_id).run();
}

// The test and the subtraction are one statement, so two takers cannot both spend the same cards.
// With 5 cards, taking 3 leaves 2 and returns true; taking 3 again matches no row, changes nothing
// and returns false. An unknown user also gives false.
engine::Result<bool> LogonStore::take_room_cards(std::uint32_t user_id, std::int64_t cards)
{
    std::lock_guard lock(m_mutex);
    auto statement
        = TRY(m_database->prepare("UPDATE accounts SET insure = insure - ?1 WHERE user_id = ?2 AND insure >= ?1"));
    TRY(statement.bind(1, cards).bind(2, user_id).run());
    // Read under the same lock as the update, since the count belongs to the latest statement on
    // this connection.
    return m_database->changes() == 1;
}

engine::Result<void> LogonStore::keep_private_room(const KeptPrivateRoom& room)
{
    std::lock_guard lock(m_mutex);
    return keep_private_room_nolock(room);
}

// Server id and number form the primary key, so keeping a room again replaces its older state. It
// is separate from keep_private_room so that store_room_hand can make it part of its own
// transaction.
engine::Result<void> LogonStore::keep_private_room_nolock(const KeptPrivateRoom& room)
{
    auto statement = TRY(m_database->prepare(
        "INSERT OR REPLACE INTO private_rooms (server_id, number, state, kept_at) VALUES (?1, ?2, ?3, ?4)"));
    return statement.bind(1, room.server_id).bind(2, room.number).bind_blob(3, room.state).bind(4, now_seconds()).run();
}

// Dropping a room that is not kept is a success, so callers need not ask first.
engine::Result<void> LogonStore::drop_private_room(std::uint16_t server_id, std::uint32_t number)
{
    std::lock_guard lock(m_mutex);
    auto statement = TRY(m_database->prepare("DELETE FROM private_rooms WHERE server_id = ?1 AND number = ?2"));
    return statement.bind(1, server_id).bind(2, number).run();
}

engine::Result<std::vector<KeptPrivateRoom>> LogonStore::kept_private_rooms(std::uint16_t server_id)
{
    std::lock_guard lock(m_mutex);
    auto statement
        = TRY(m_database->prepare("SELECT number, state FROM private_rooms WHERE server_id = ?1 ORDER BY number"));
    statement.bind(1, server_id);
    std::vector<KeptPrivateRoom> rooms;
    // An error while stepping returns at once and drops the rooms read so far: the caller gets the
    // full list or an error, never part of it.
    while (TRY(statement.step()))
        rooms.push_back({ server_id, static_cast<std::uint32_t>(statement.column_int(0)), statement.column_blob(1) });
    return rooms;
}

// Writes only the fields present in `change`, all in one transaction, so a failure in the middle
// does not leave half of a profile changed.
engine::Result<void> LogonStore::change_profile(std::uint32_t user_id, const ProfileChange& change)
{
    std::lock_guard lock(m_mutex);
    auto transaction = TRY(sql::Transaction::begin(*m_database));
    // One statement per field, each a constant text: nothing of the request reaches the SQL.
    struct Field {
        const char* sql;
        const std::optional<std::string>* text;
    };
    const Field fields[] = {
        { "UPDATE accounts SET nickname = ?1 WHERE user_id = ?2", &change.nickname },
        { "UPDATE accounts SET head_url = ?1 WHERE user_id = ?2", &change.head_url },
        { "UPDATE accounts SET location = ?1 WHERE user_id = ?2", &change.location },
    };
    for (const Field& field : fields) {
        // Tests whether a text was given, not whether it is empty: a present but empty text is
        // written and clears the column.
        if (!*field.text)
            continue;
        auto statement = TRY(m_database->prepare(field.sql));
        TRY(statement.bind(1, **field.text).bind(2, user_id).run());
    }
    if (change.gender) {
        auto statement = TRY(m_database->prepare("UPDATE accounts SET gender = ?1 WHERE user_id = ?2"));
        TRY(statement.bind(1, *change.gender).bind(2, user_id).run());
    }
    return transaction.commit();
}

engine::Result<void> LogonStore::keep_running_hand(const RunningHand& hand)
{
    std::lock_guard lock(m_mutex);
    auto statement = TRY(m_database->prepare(
        "INSERT OR REPLACE INTO running_hands (server_id, table_no, log, kept_at) VALUES (?1, ?2, ?3, ?4)"));
    return statement.bind(1, hand.server_id).bind(2, hand.table).bind_blob(3, hand.log).bind(4, now_seconds()).run();
}

// The same write as keep_running_hand for many tables, with one commit for the whole batch instead
// of one for each hand. Either all of the hands are kept or none.
engine::Result<void> LogonStore::keep_running_hands(std::span<const RunningHand> hands)
{
    std::lock_guard lock(m_mutex);
    auto transaction = TRY(sql::Transaction::begin(*m_database));
    for (const RunningHand& hand : hands) {
        auto statement = TRY(m_database->prepare(
            "INSERT OR REPLACE INTO running_hands (server_id, table_no, log, kept_at) VALUES (?1, ?2, ?3, ?4)"));
        TRY(statement.bind(1, hand.server_id).bind(2, hand.table).bind_blob(3, hand.log).bind(4, now_seconds()).run());
    }
    return transaction.commit();
}

// Also called from the methods that store a result, so that the running hand goes away in the same
// commit that records how it ended.
engine::Result<void> LogonStore::drop_running_hand_nolock(std::uint16_t server_id, std::uint16_t table)
{
    auto statement = TRY(m_database->prepare("DELETE FROM running_hands WHERE server_id = ?1 AND table_no = ?2"));
    return statement.bind(1, server_id).bind(2, table).run();
}

engine::Result<void> LogonStore::drop_running_hand(std::uint16_t server_id, std::uint16_t table)
{
    std::lock_guard lock(m_mutex);
    return drop_running_hand_nolock(server_id, table);
}

engine::Result<std::vector<RunningHand>> LogonStore::running_hands(std::uint16_t server_id)
{
    std::lock_guard lock(m_mutex);
    auto statement
        = TRY(m_database->prepare("SELECT table_no, log FROM running_hands WHERE server_id = ?1 ORDER BY table_no"));
    statement.bind(1, server_id);
    std::vector<RunningHand> hands;
    while (TRY(statement.step()))
        hands.push_back({ server_id, static_cast<std::uint16_t>(statement.column_int(0)), statement.column_blob(1) });
    return hands;
}

// Writes the room and its players but not its hands; those need the returned id and are added by
// the caller with insert_hands_nolock. The caller also holds the lock and the transaction.
engine::Result<int> LogonStore::insert_room_nolock(const FinishedRoom& room)
{
    int record_id = 0;
    {
        auto statement = TRY(m_database->prepare(
            "INSERT INTO rooms (room_num, played_at, spare_text, spare_value1, spare_value2, stored_at, open_key) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
        statement.bind(1, room.room_num)
            .bind(2, time_text(room.played))
            .bind(3, room.spare_text)
            .bind(4, room.spare_value1)
            .bind(5, room.spare_value2)
            .bind(6, now_seconds());
        // A parameter left unbound is NULL in SQLite. A room without a key thus stays out of the
        // partial unique index, and there can be any number of such rooms.
        if (!room.room_key.empty())
            statement.bind(7, room.room_key);
        TRY(statement.run());
        // Must be read before the players are inserted, because their rows would change the last
        // insert id.
        record_id = static_cast<int>(m_database->last_insert_id());
    }
    // The seat is the position in the vector, and players_nolock sorts by it, so the players come
    // back in the order they were given.
    for (std::size_t seat = 0; seat < room.players.size(); ++seat) {
        const FinishedRoomPlayer& player = room.players[seat];
        auto statement = TRY(m_database->prepare(
            "INSERT INTO room_players (record_id, seat, user_id, nickname, total_score) VALUES (?1, ?2, ?3, ?4, ?5)"));
        TRY(statement.bind(1, record_id)
                .bind(2, static_cast<std::int64_t>(seat))
                .bind(3, player.user_id)
                .bind(4, player.nickname)
                .bind(5, player.total_score)
                .run());
    }
    return record_id;
}

// Numbers the hands on from first_index: with 3 and two hands, they get 3 and 4. A number already
// used in this record fails on the UNIQUE pair of record_id and hand_index.
engine::Result<void> LogonStore::insert_hands_nolock(
    int record_id, int first_index, const std::vector<FinishedHand>& hands)
{
    for (std::size_t index = 0; index < hands.size(); ++index) {
        const FinishedHand& hand = hands[index];
        auto statement = TRY(m_database->prepare(
            "INSERT INTO hands (record_id, hand_index, spare_int, scores, replay, played_at, spare_text, spare_value1, "
            "spare_value2) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"));
        TRY(statement.bind(1, record_id)
                .bind(2, static_cast<std::int64_t>(first_index) + static_cast<std::int64_t>(index))
                .bind(3, hand.spare_int)
                .bind_blob(4, scores_blob(hand.scores))
                .bind_blob(5, bytes_of(hand.replay))
                .bind(6, time_text(hand.played))
                .bind(7, hand.spare_text)
                .bind(8, hand.spare_value1)
                .bind(9, hand.spare_value2)
                .run());
    }
    return {};
}

// Stores a complete room that no later hand will join. `ended`, when given, names the running hand
// to drop; only its server and table are used.
engine::Result<int> LogonStore::store_finished_room(const FinishedRoom& room, std::optional<RunningHand> ended)
{
    std::lock_guard lock(m_mutex);
    auto transaction = TRY(sql::Transaction::begin(*m_database));
    if (ended)
        TRY(drop_running_hand_nolock(ended->server_id, ended->table));
    // The key is cleared on a copy, so the record is closed from the start and store_room_hand
    // cannot find it as an open one.
    FinishedRoom closed = room;
    closed.room_key.clear();
    int record_id = TRY(insert_room_nolock(closed));
    TRY(insert_hands_nolock(record_id, 0, room.hands));
    TRY(transaction.commit());
    return record_id;
}

// Appends to the open record with the room's key, or starts one. For a room played hand by hand,
// the first call makes a record with hand 0, and the next call with the same key adds hand 1 and
// returns the same record id. The running hand, the kept room state and the result change in one
// commit, so after a crash they still agree with each other.
engine::Result<int> LogonStore::store_room_hand(
    const FinishedRoom& room, std::optional<RunningHand> ended, std::optional<KeptPrivateRoom> room_state)
{
    // Has to come before the lock below, because store_finished_room takes the same mutex. No room
    // state is written on this path.
    if (room.room_key.empty())
        return store_finished_room(room, std::move(ended));
    std::lock_guard lock(m_mutex);
    auto transaction = TRY(sql::Transaction::begin(*m_database));
    if (ended)
        TRY(drop_running_hand_nolock(ended->server_id, ended->table));
    if (room_state)
        TRY(keep_private_room_nolock(*room_state));
    std::optional<int> open;
    {
        // The unique index on open_key means there is one such record at most.
        auto statement = TRY(m_database->prepare("SELECT record_id FROM rooms WHERE open_key = ?1"));
        if (TRY(statement.bind(1, room.room_key).step()))
            open = static_cast<int>(statement.column_int(0));
    }
    // The old key is released before the insert below, which would otherwise break the unique
    // index with a second row under the same key.
    if (open && room.first_hand) {
        // The same number, a new room (or the room played again): the old record is finished.
        auto statement = TRY(m_database->prepare("UPDATE rooms SET open_key = NULL WHERE record_id = ?1"));
        TRY(statement.bind(1, *open).run());
        open.reset();
    }
    // Also taken when the hand is not the first but no record is open under the key; the new
    // record then begins with the hands at hand.
    if (!open) {
        int record_id = TRY(insert_room_nolock(room));
        TRY(insert_hands_nolock(record_id, 0, room.hands));
        TRY(transaction.commit());
        return record_id;
    }
    int next_index = 0;
    {
        // With hands 0 to 2 stored this gives 3. For a record without hands MAX is NULL, NULL plus
        // 1 is still NULL, and COALESCE turns it into 0.
        auto statement
            = TRY(m_database->prepare("SELECT COALESCE(MAX(hand_index) + 1, 0) FROM hands WHERE record_id = ?1"));
        if (TRY(statement.bind(1, *open).step()))
            next_index = static_cast<int>(statement.column_int(0));
    }
    // Each total_score replaces the stored one and is not added to it, so `room` must carry the
    // running totals. A seat filled since the last hand gets a new row; rows of seats beyond the
    // vector stay. The rooms row keeps the time and spare values of its first insert.
    for (std::size_t seat = 0; seat < room.players.size(); ++seat) {
        const FinishedRoomPlayer& player = room.players[seat];
        auto statement = TRY(m_database->prepare(
            "INSERT INTO room_players (record_id, seat, user_id, nickname, total_score) VALUES (?1, ?2, ?3, ?4, ?5) "
            "ON CONFLICT (record_id, seat) DO UPDATE SET user_id = ?3, nickname = ?4, total_score = ?5"));
        TRY(statement.bind(1, *open)
                .bind(2, static_cast<std::int64_t>(seat))
                .bind(3, player.user_id)
                .bind(4, player.nickname)
                .bind(5, player.total_score)
                .run());
    }
    TRY(insert_hands_nolock(*open, next_index, room.hands));
    TRY(transaction.commit());
    return *open;
}

engine::Result<std::vector<FinishedRoomPlayer>> LogonStore::players_nolock(int record_id)
{
    std::vector<FinishedRoomPlayer> players;
    auto statement = TRY(m_database->prepare(
        "SELECT user_id, nickname, total_score FROM room_players WHERE record_id = ?1 ORDER BY seat"));
    statement.bind(1, record_id);
    while (TRY(statement.step())) {
        FinishedRoomPlayer player;
        player.user_id = static_cast<std::uint32_t>(statement.column_int(0));
        player.nickname = statement.column_text(1);
        player.total_score = static_cast<int>(statement.column_int(2));
        players.push_back(std::move(player));
    }
    return players;
}

// Returns the rooms newest first, by falling record_id, with `hands` left empty. IN lists a room
// once even if the user holds more than one seat in it. An unknown user gives an empty list.
engine::Result<std::vector<StoredRoom>> LogonStore::rooms_of_user(std::uint32_t user_id, unsigned limit)
{
    std::lock_guard lock(m_mutex);
    std::vector<StoredRoom> rooms;
    {
        auto statement = TRY(m_database->prepare(
            "SELECT record_id, room_num, played_at, spare_text, spare_value1, spare_value2 FROM rooms "
            "WHERE record_id IN (SELECT record_id FROM room_players WHERE user_id = ?1) "
            "ORDER BY record_id DESC LIMIT ?2"));
        statement.bind(1, user_id).bind(2, limit);
        while (TRY(statement.step())) {
            StoredRoom room;
            room.record_id = static_cast<int>(statement.column_int(0));
            room.room_num = static_cast<int>(statement.column_int(1));
            room.played = parse_time_text(statement.column_text(2));
            room.spare_text = statement.column_text(3);
            room.spare_value1 = static_cast<unsigned>(statement.column_int(4));
            room.spare_value2 = static_cast<unsigned>(statement.column_int(5));
            rooms.push_back(std::move(room));
        }
    }
    // Players are fetched after the room query has ended, with one query per room, so `limit` also
    // bounds the number of queries.
    for (StoredRoom& room : rooms)
        room.players = TRY(players_nolock(room.record_id));
    return rooms;
}

// Loads a room with its players and all of its hands, replays included. An id that does not exist
// gives an empty optional; an error means that the storage failed.
engine::Result<std::optional<StoredRoom>> LogonStore::room(int record_id)
{
    std::lock_guard lock(m_mutex);
    StoredRoom room;
    {
        auto statement = TRY(m_database->prepare(
            "SELECT record_id, room_num, played_at, spare_text, spare_value1, spare_value2 FROM rooms "
            "WHERE record_id = ?1"));
        if (!TRY(statement.bind(1, record_id).step()))
            return std::optional<StoredRoom> {};
        room.record_id = static_cast<int>(statement.column_int(0));
        room.room_num = static_cast<int>(statement.column_int(1));
        room.played = parse_time_text(statement.column_text(2));
        room.spare_text = statement.column_text(3);
        room.spare_value1 = static_cast<unsigned>(statement.column_int(4));
        room.spare_value2 = static_cast<unsigned>(statement.column_int(5));
    }
    room.players = TRY(players_nolock(record_id));
    // The hands come in play order, which room_detail needs to keep the newest ones when they do
    // not all fit.
    auto statement = TRY(m_database->prepare(
        "SELECT child_id, spare_int, scores, replay, played_at, spare_text, spare_value1, spare_value2 FROM hands "
        "WHERE record_id = ?1 ORDER BY hand_index"));
    statement.bind(1, record_id);
    while (TRY(statement.step())) {
        StoredHand hand;
        hand.child_id = static_cast<int>(statement.column_int(0));
        hand.spare_int = static_cast<int>(statement.column_int(1));
        hand.scores = scores_from_blob(statement.column_blob(2));
        std::vector<std::uint8_t> replay = statement.column_blob(3);
        hand.replay = datastream(replay.data(), static_cast<int>(replay.size()));
        hand.played = parse_time_text(statement.column_text(4));
        hand.spare_text = statement.column_text(5);
        hand.spare_value1 = static_cast<unsigned>(statement.column_int(6));
        hand.spare_value2 = static_cast<unsigned>(statement.column_int(7));
        room.hands.push_back(std::move(hand));
    }
    // Moved into the result, so the hands and their replays are not copied once more.
    return std::optional<StoredRoom>(std::move(room));
}

} // namespace kqsrv
