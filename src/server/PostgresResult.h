#pragma once

#include <string>

struct pg_result;

namespace glint::server {

// The rows of a statement, read in binary form: a bytea or text column as its bytes, an integer column
// as its number. Owns the libpq result.
class PostgresResult {
public:
    explicit PostgresResult(pg_result* result) : result_(result) {}
    PostgresResult(PostgresResult&& other) noexcept;
    PostgresResult& operator=(PostgresResult&&) = delete;
    PostgresResult(const PostgresResult&) = delete;
    PostgresResult& operator=(const PostgresResult&) = delete;
    ~PostgresResult();

    int rows() const;
    bool isNull(int row, int column) const;
    std::string bytes(int row, int column) const;
    // A smallint, integer or bigint column; throws std::runtime_error for another type.
    long long number(int row, int column) const;
    // The rows that an INSERT, UPDATE or DELETE changed.
    long long changed() const;

private:
    pg_result* result_;
};

} // namespace glint::server
