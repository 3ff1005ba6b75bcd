/*
 * Chooses the database behind the ServerStore interface by the start of `where`, matched
 * case-sensitively, so a plain `glintfall-server.db` opens as a SQLite file.
 */
#include "server/ServerStore.h"

#include "server/PostgresStore.h"
#include "server/SqliteStore.h"

namespace glint::server {

std::unique_ptr<ServerStore> ServerStore::open(const std::string& where, std::ostream& log) {
    if (where.starts_with("postgresql://") || where.starts_with("postgres://"))
        return std::make_unique<PostgresStore>(where, log);
    return std::make_unique<SqliteStore>(where);
}

} // namespace glint::server
