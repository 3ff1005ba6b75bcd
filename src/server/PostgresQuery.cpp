#include "server/PostgresQuery.h"

namespace glint::server {

namespace {
// Built-in type oids, fixed since PostgreSQL's first releases.
constexpr unsigned BYTEA = 17;
constexpr unsigned INT8 = 20;
} // namespace

PostgresQuery& PostgresQuery::bind(std::string_view bytes) {
    params_.push_back({std::string(bytes), BYTEA, true});
    return *this;
}

PostgresQuery& PostgresQuery::bind(long long number) {
    params_.push_back({std::to_string(number), INT8, false});
    return *this;
}

} // namespace glint::server
