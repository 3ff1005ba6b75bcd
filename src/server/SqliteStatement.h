#pragma once

#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace glint::server {

// One prepared statement; values only ever reach SQL through bind(). Throws std::runtime_error, with
// SQLite's message, when the SQL does not prepare or a step fails.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, std::string_view sql);
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    ~SqliteStatement();

    // Parameters count from 1.
    SqliteStatement& bind(int index, std::string_view text);
    SqliteStatement& bind(int index, long long number);
    // True while a row is there to read; false once the statement is done.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    std::string text(int column) const;
    long long number(int column) const;

private:
    [[noreturn]] void fail(std::string_view what) const;

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

} // namespace glint::server
