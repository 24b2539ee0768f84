/*
 * Wraps one SQLite connection, its prepared statements and its transactions, turning SQLite codes
 * into engine errors. Database owns the connection and a cache of compiled statements keyed by SQL
 * text; prepare lends one out as a Statement, which is bound, stepped, read and then reset by its
 * destructor. Since equal text gives the same handle, one Statement must be gone before its text
 * is prepared again. Transaction runs its BEGIN, COMMIT and ROLLBACK through that same cache.
 */
#include "server/logon/Database.h"

#include "engine/core/Log.h"

#include <sqlite3.h>
#include <utility>

namespace kqsrv::sql {

// --- Statement ---

Statement::Statement(Database& database, sqlite3_stmt* statement)
    : m_database(&database)
    , m_statement(statement)
{
}

// The source gives up its handle, so its destructor cannot reset a statement that the new object
// is still using.
Statement::Statement(Statement&& other) noexcept
    : m_database(other.m_database)
    , m_statement(std::exchange(other.m_statement, nullptr))
    , m_bind_error(other.m_bind_error)
{
}

Statement::~Statement()
{
    if (!m_statement)
        return;
    // Only reset, not finalized: the handle stays in the cache for the next prepare. The reset
    // also ends a read left halfway, and clearing the bindings keeps old values out of the next
    // use.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

Statement& Statement::bind(int index, std::int64_t value)
{
    int code = sqlite3_bind_int64(m_statement, index, value);
    // The first failure is kept and reported by step, so bind calls can be chained without
    // checking each one.
    if (code != SQLITE_OK && m_bind_error == 0)
        m_bind_error = code;
    return *this;
}

Statement& Statement::bind(int index, std::string_view text)
{
    // Empty texts are bound as '' (never NULL): the columns are NOT NULL.
    int code = sqlite3_bind_text64(m_statement, index, text.empty() ? "" : text.data(), text.size(),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    if (code != SQLITE_OK && m_bind_error == 0)
        m_bind_error = code;
    return *this;
}

Statement& Statement::bind_blob(int index, std::span<const std::uint8_t> bytes)
{
    // SQLite binds NULL for a null pointer even when the size is 0, and an empty span may have
    // one. The address of this byte makes it a zero-length blob instead.
    static const std::uint8_t nothing = 0;
    int code = sqlite3_bind_blob64(m_statement, index, bytes.empty() ? &nothing : bytes.data(), bytes.size(),
                                   SQLITE_TRANSIENT);
    if (code != SQLITE_OK && m_bind_error == 0)
        m_bind_error = code;
    return *this;
}

engine::Result<bool> Statement::step()
{
    if (m_bind_error != 0)
        return m_database->error("bind", m_bind_error);
    int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    return m_database->error(sqlite3_sql(m_statement), code);
}

engine::Result<void> Statement::run()
{
    while (TRY(step())) {
    }
    return {};
}

std::int64_t Statement::column_int(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

std::string Statement::column_text(int column) const
{
    const unsigned char* text = sqlite3_column_text(m_statement, column);
    // Asked after the text call, which may convert the value and so change its size. Using the
    // size rather than the terminator keeps embedded zero bytes.
    int size = sqlite3_column_bytes(m_statement, column);
    if (!text || size <= 0)
        return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

std::vector<std::uint8_t> Statement::column_blob(int column) const
{
    const void* blob = sqlite3_column_blob(m_statement, column);
    int size = sqlite3_column_bytes(m_statement, column);
    if (!blob || size <= 0)
        return {};
    const auto* bytes = static_cast<const std::uint8_t*>(blob);
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

// --- Database ---

Database::Database(sqlite3* handle)
    : m_handle(handle)
{
}

Database::~Database()
{
    // Statements go first, because sqlite3_close refuses with SQLITE_BUSY while any is left and
    // the connection would stay open.
    for (auto& [text, statement] : m_cache)
        sqlite3_finalize(statement);
    sqlite3_close(m_handle);
}

engine::Error Database::error(std::string_view context, int code) const
{
    std::string message = "SQL: " + std::string(context) + ": " + sqlite3_errstr(code);
    // The connection's message describes its latest failure, so it is added only if that failure
    // has the code being reported.
    if (m_handle && sqlite3_errcode(m_handle) == code)
        message += " (" + std::string(sqlite3_errmsg(m_handle)) + ")";
    return engine::Error { code, std::move(message) };
}

engine::Result<std::unique_ptr<Database>> Database::open(const std::string& path)
{
    sqlite3* handle = nullptr;
    int code = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                               nullptr);
    if (code != SQLITE_OK) {
        std::string message = "SQL: cannot open " + path + ": " + sqlite3_errstr(code);
        // A failed open usually still yields a handle that has to be closed; closing null does
        // nothing.
        sqlite3_close(handle);
        return engine::Error { code, std::move(message) };
    }
    std::unique_ptr<Database> database(new Database(handle));
    sqlite3_busy_timeout(handle, 5000);
    // Primary codes only, which is_constraint_error relies on: a broken UNIQUE gives 19 here, but
    // would give 2067 with extended codes.
    sqlite3_extended_result_codes(handle, 0);
    // WAL lets another process (a game server on the same files) read while we write; NORMAL
    // sync keeps a sign-in from waiting for a disk flush and still never corrupts the file.
    TRY(database->execute("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON;"));
    return database;
}

engine::Result<void> Database::execute(std::string_view script)
{
    const char* next = script.data();
    const char* end = script.data() + script.size();
    while (next < end) {
        sqlite3_stmt* statement = nullptr;
        const char* tail = nullptr;
        // Compiles just the first statement and points tail behind it, where the next round
        // starts.
        int code = sqlite3_prepare_v2(m_handle, next, static_cast<int>(end - next), &statement, &tail);
        if (code != SQLITE_OK)
            return error(std::string_view(next, static_cast<std::size_t>(end - next)).substr(0, 60), code);
        next = tail;
        if (!statement)
            continue; // only white space or a comment was left
        int step = SQLITE_ROW;
        while (step == SQLITE_ROW)
            step = sqlite3_step(statement);
        // Copied before finalizing, since the SQL text belongs to the statement.
        std::string text = sqlite3_sql(statement);
        sqlite3_finalize(statement);
        if (step != SQLITE_DONE)
            return error(text, step);
    }
    return {};
}

engine::Result<Statement> Database::prepare(const char* sql)
{
    auto it = m_cache.find(sql);
    if (it == m_cache.end()) {
        sqlite3_stmt* statement = nullptr;
        // Only a successful compile reaches the cache, so a failed text is tried again on the next
        // call.
        int code = sqlite3_prepare_v3(m_handle, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        if (code != SQLITE_OK)
            return error(sql, code);
        it = m_cache.emplace(sql, statement).first;
    }
    return Statement(*this, it->second);
}

std::int64_t Database::last_insert_id() const
{
    return sqlite3_last_insert_rowid(m_handle);
}

int Database::changes() const
{
    return sqlite3_changes(m_handle);
}

// --- Transaction ---

engine::Result<Transaction> Transaction::begin(Database& database)
{
    // IMMEDIATE takes the write lock now, so waiting for another writer happens here and not at a
    // later write. The Transaction is built only after this succeeds, so a failed begin has
    // nothing to roll back.
    auto statement = TRY(database.prepare("BEGIN IMMEDIATE"));
    TRY(statement.run());
    return Transaction(database);
}

Transaction::Transaction(Transaction&& other) noexcept
    : m_database(std::exchange(other.m_database, nullptr))
{
}

Transaction::~Transaction()
{
    if (!m_database)
        return;
    auto statement = m_database->prepare("ROLLBACK");
    if (statement.is_error() || statement.value().run().is_error())
        engine::log_error("SQL: rollback failed");
}

engine::Result<void> Transaction::commit()
{
    ENGINE_FAIL_IF(!m_database, engine::Error::with_message("SQL: commit of a finished transaction"));
    // Cleared before the COMMIT so that the destructor does not roll back afterwards; a second
    // commit is refused above.
    Database* database = std::exchange(m_database, nullptr);
    auto statement = TRY(database->prepare("COMMIT"));
    auto result = statement.run();
    if (result.is_error()) {
        // A COMMIT that fails, for instance as busy, can leave the transaction open and block the
        // next BEGIN. The caller gets the COMMIT's error whatever the rollback returns.
        auto rollback = database->prepare("ROLLBACK");
        if (!rollback.is_error())
            (void)rollback.value().run();
    }
    return result;
}

bool is_constraint_error(const engine::Error& error)
{
    // NOT NULL and foreign key violations carry this code too, as well as UNIQUE.
    return error.code == SQLITE_CONSTRAINT;
}

} // namespace kqsrv::sql
