/*
 * Wraps the life of one SQLite statement: the constructor compiles it, bind() fills its
 * parameters, step() moves to the next row, and text() and number() read that row. The destructor
 * finalizes it, also when an exception unwinds. The connection is borrowed and must outlive the
 * statement.
 */
#include "server/SqliteStatement.h"

#include <sqlite3.h>

#include <stdexcept>

namespace glint::server {

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) != SQLITE_OK)
        fail("prepare");
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(statement_);
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so `text` need not outlive this call.
    if (sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        fail("bind");
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, long long number) {
    if (sqlite3_bind_int64(statement_, index, number) != SQLITE_OK)
        fail("bind");
    return *this;
}

bool SqliteStatement::step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        fail("step");
    return false;
}

void SqliteStatement::run() {
    while (step()) {
    }
}

std::string SqliteStatement::text(int column) const {
    // The text is fetched before its length, because fetching may convert the value and change its
    // size. SQL NULL reads as an empty string.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                 : std::string();
}

long long SqliteStatement::number(int column) const {
    return sqlite3_column_int64(statement_, column);
}

void SqliteStatement::fail(std::string_view what) const {
    throw std::runtime_error("sqlite " + std::string(what) + ": " + sqlite3_errmsg(db_));
}

} // namespace glint::server
