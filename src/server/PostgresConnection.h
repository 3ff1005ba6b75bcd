#pragma once

#include "server/PostgresQuery.h"
#include "server/PostgresResult.h"

#include <string>

struct pg_conn;

namespace glint::server {

// One connection to a PostgreSQL server, used by one thread at a time. Every failure throws
// std::runtime_error with the server's or libpq's message; broken() then tells a lost connection from a
// statement that failed on a sound one.
class PostgresConnection {
public:
    // `conninfo` is a libpq connection string or URI; the PG* environment variables fill in what it leaves
    // out. A connection attempt gives up after 10 s unless the string sets connect_timeout.
    explicit PostgresConnection(const std::string& conninfo);
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;
    ~PostgresConnection();

    // Runs one statement with its parameters; the rows, in binary form.
    PostgresResult run(const PostgresQuery& query);
    // Runs SQL without parameters, which may be several statements.
    void execute(const std::string& sql);
    bool lost() const;
    // Connected and outside any transaction: fit for the next user.
    bool reusable() const;

private:
    PostgresResult check(pg_result* result);

    pg_conn* conn_ = nullptr;
};

} // namespace glint::server
