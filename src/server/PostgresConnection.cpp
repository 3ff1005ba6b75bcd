/*
 * Wraps one libpq connection, from connecting to PQfinish. Statements with parameters go through
 * run(), plain SQL through execute(), and both hand their result to check(), which either passes
 * it on or throws. After a failure, lost() and reusable() tell the caller whether the connection
 * can still serve.
 */
#include "server/PostgresConnection.h"

#include <libpq-fe.h>

#include <stdexcept>
#include <vector>

namespace glint::server {

namespace {
// libpq's messages run over several lines; a log line takes them as one.
std::string oneLine(const char* message) {
    // Runs of spaces and newlines become one space, and none is left at either end: "FATAL:
    // no\nentry\n" gives "FATAL: no entry".
    std::string text;
    for (const char* c = message; c && *c; ++c) {
        const bool space = *c == '\n' || *c == ' ';
        if (!space)
            text += *c;
        else if (!text.empty() && text.back() != ' ')
            text += ' ';
    }
    if (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text.empty() ? "unknown error" : text;
}
} // namespace

PostgresConnection::PostgresConnection(const std::string& conninfo) {
    // Keywords that come before "dbname" are overridden by what the connection string gives.
    const char* keywords[] = {"connect_timeout", "fallback_application_name", "dbname", nullptr};
    const char* values[] = {"10", "glintfall-server", conninfo.c_str(), nullptr};
    // The last argument lets libpq expand `dbname` as a whole connection string or URI instead of
    // taking it as a database's name.
    conn_ = PQconnectdbParams(keywords, values, 1);
    if (PQstatus(conn_) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish frees it. A
        // failed attempt must be finished too, and the destructor does not run when the
        // constructor throws.
        const std::string why = oneLine(PQerrorMessage(conn_));
        PQfinish(conn_);
        throw std::runtime_error("cannot connect to PostgreSQL: " + why);
    }
    // Notices ("already exists, skipping") would go to stderr; a failure throws instead, with its message.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
}

PostgresConnection::~PostgresConnection() {
    PQfinish(conn_);
}

PostgresResult PostgresConnection::run(const PostgresQuery& query) {
    const std::vector<PostgresQuery::Param>& params = query.params();
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    std::vector<Oid> types;
    for (const PostgresQuery::Param& p : params) {
        // Points into the query's own strings, which outlive the call. An empty string still has a
        // non-null pointer and so goes as an empty value; a null pointer would mean SQL NULL.
        values.push_back(p.value.data());
        lengths.push_back(static_cast<int>(p.value.size()));
        formats.push_back(p.binary ? 1 : 0);
        types.push_back(p.type);
    }
    // The closing 1 asks for binary columns, the form that PostgresResult::number() decodes.
    return check(PQexecParams(conn_, query.sql().c_str(), static_cast<int>(params.size()), types.data(),
                              values.data(), lengths.data(), formats.data(), 1));
}

void PostgresConnection::execute(const std::string& sql) {
    // With several statements libpq stops at the first that fails and returns its result, so
    // check() notices a failure anywhere in the text.
    check(PQexec(conn_, sql.c_str()));
}

bool PostgresConnection::lost() const {
    return PQstatus(conn_) != CONNECTION_OK;
}

bool PostgresConnection::reusable() const {
    // An open or failed transaction is not idle, so a connection left in one does not count as
    // reusable.
    return !lost() && PQtransactionStatus(conn_) == PQTRANS_IDLE;
}

PostgresResult PostgresConnection::check(pg_result* result) {
    // Takes ownership first, so that the throw below frees the result as well. A null result has
    // the status of a fatal error, and its message is then read from the connection.
    PostgresResult owned(result);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error("postgresql: " +
                                 oneLine(result ? PQresultErrorMessage(result) : PQerrorMessage(conn_)));
    return owned;
}

} // namespace glint::server
