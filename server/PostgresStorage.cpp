#include "server/PostgresStorage.h"

#include "server/PgConnection.h"

namespace srv {

PostgresStorage::PostgresStorage(std::string conninfo, int maxConnections)
    : SqlStorage(SqlDialect{"postgres", "BIGSERIAL PRIMARY KEY", "BEGIN", " FOR UPDATE",
                            "SELECT pg_advisory_xact_lock(7361001)"},
                 [conninfo](std::string& error) -> std::unique_ptr<SqlConnection> {
                   auto conn = std::make_unique<PgConnection>(conninfo);
                   if (!conn->healthy()) error = conn->error();
                   return conn;
                 },
                 maxConnections) {}

}  // namespace srv
