#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace glint::server {

// One SQL statement and its parameters, $1, $2, ... in the order bound; values only ever reach SQL as
// bound parameters, never in its text. Texts go as bytea in binary form, so that whatever bytes a phone
// sent (a NUL, text that is not UTF-8) are kept as they came.
class PostgresQuery {
public:
    struct Param {
        std::string value;
        unsigned type; // the parameter's type oid
        bool binary;
    };

    explicit PostgresQuery(std::string sql) : sql_(std::move(sql)) {}

    PostgresQuery& bind(std::string_view bytes);
    PostgresQuery& bind(long long number);

    const std::string& sql() const { return sql_; }
    const std::vector<Param>& params() const { return params_; }

private:
    std::string sql_;
    std::vector<Param> params_;
};

} // namespace glint::server
