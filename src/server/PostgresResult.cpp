/*
 * Reads values out of a libpq result and frees it once. Rows and columns count from 0, and callers
 * check rows() before they read a cell and isNull() where a column may be NULL.
 */
#include "server/PostgresResult.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace glint::server {

// The source is left with null, which PQclear accepts, so only one of the two frees the result.
PostgresResult::PostgresResult(PostgresResult&& other) noexcept
    : result_(std::exchange(other.result_, nullptr)) {}

PostgresResult::~PostgresResult() {
    PQclear(result_);
}

int PostgresResult::rows() const {
    return PQntuples(result_);
}

bool PostgresResult::isNull(int row, int column) const {
    return PQgetisnull(result_, row, column) == 1;
}

std::string PostgresResult::bytes(int row, int column) const {
    // The explicit length keeps NUL bytes inside the value.
    return std::string(PQgetvalue(result_, row, column),
                       static_cast<std::size_t>(PQgetlength(result_, row, column)));
}

long long PostgresResult::number(int row, int column) const {
    // Binary integers come in network byte order, two, four or eight bytes long.
    const int length = PQgetlength(result_, row, column);
    if (length != 2 && length != 4 && length != 8)
        throw std::runtime_error("postgresql: column " + std::to_string(column) + " is not an integer");
    const auto* bytes = reinterpret_cast<const unsigned char*>(PQgetvalue(result_, row, column));
    // A negative number starts from all ones, so its upper bytes stay set: FF FE gives -2, while
    // 01 00 starts from 0 and gives 256.
    unsigned long long value = bytes[0] & 0x80 ? ~0ULL : 0; // sign extension
    for (int i = 0; i < length; ++i)
        value = (value << 8) | bytes[i];
    return static_cast<long long>(value);
}

long long PostgresResult::changed() const {
    // libpq gives the count as text, empty for a statement that has none, which reads as 0.
    return std::strtoll(PQcmdTuples(result_), nullptr, 10);
}

} // namespace glint::server
