#pragma once
// A small layer over the sqlite3 C API for the reference servers. Every statement is prepared
// once (cached by its text) and takes its values through bound parameters only; SQL text is
// always a constant of the program, never built from input.
//
// Not thread-safe by itself: the owner serialises access (LogonStore holds a mutex).

#include "engine/core/Result.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kqsrv::sql {

class Database;

// One use of a cached prepared statement; resets it and clears its bindings when it goes away.
class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    ~Statement();

    // Parameters are numbered from 1, as in the SQL text (?1, ?2, ...).
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, std::string_view text);
    Statement& bind_blob(int index, std::span<const std::uint8_t> bytes);

    // True while a row is ready; false once the statement is done.
    engine::Result<bool> step();
    // Steps to the end (for statements without rows).
    engine::Result<void> run();

    std::int64_t column_int(int column) const;
    std::string column_text(int column) const;
    std::vector<std::uint8_t> column_blob(int column) const;

private:
    friend class Database;
    Statement(Database& database, sqlite3_stmt* statement);
    Database* m_database;
    sqlite3_stmt* m_statement;
    int m_bind_error { 0 };
};

class Database {
public:
    // Opens (and creates) the database file; WAL journal, foreign keys on.
    static engine::Result<std::unique_ptr<Database>> open(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs constant SQL of several statements (the schema), one prepared statement at a time.
    engine::Result<void> execute(std::string_view script);
    engine::Result<Statement> prepare(const char* sql);

    std::int64_t last_insert_id() const;
    int changes() const;
    engine::Error error(std::string_view context, int code) const;

private:
    explicit Database(sqlite3* handle);
    sqlite3* m_handle;
    std::unordered_map<std::string, sqlite3_stmt*> m_cache;
};

// BEGIN IMMEDIATE ... COMMIT; rolls back when not committed.
class Transaction {
public:
    static engine::Result<Transaction> begin(Database& database);
    Transaction(Transaction&& other) noexcept;
    Transaction(const Transaction&) = delete;
    ~Transaction();
    engine::Result<void> commit();

private:
    explicit Transaction(Database& database) : m_database(&database) {}
    Database* m_database;
};

// SQLite's code for a broken UNIQUE constraint, for callers that tell "taken" from failure.
bool is_constraint_error(const engine::Error& error);

} // namespace kqsrv::sql
