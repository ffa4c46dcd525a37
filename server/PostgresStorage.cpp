#include "server/PostgresStorage.h"

#include "server/PgConnection.h"

namespace srv {

PostgresStorage::PostgresStorage(std::string conninfo, int maxConnections, StorageTimeouts timeouts)
    : SqlStorage(SqlDialect{"postgres", "BIGSERIAL PRIMARY KEY", "BEGIN", " FOR UPDATE",
                            "SELECT pg_advisory_xact_lock(7361001)",
                            "nextval('stat_arrival')", "CREATE SEQUENCE stat_arrival",
                            "SELECT setval('stat_arrival', GREATEST((SELECT last_value FROM stat_arrival), "
                            "(SELECT COALESCE(MAX(change_seq), 0) FROM statistics), "
                            "(SELECT seq FROM stat_clock WHERE id = 1)) + 1, false)",
                            "currval('stat_arrival')", false, "OCTET_LENGTH(data_key) + OCTET_LENGTH(value)"},
                 [conninfo, timeouts](std::string& error) -> std::unique_ptr<SqlConnection> {
                   auto conn = std::make_unique<PgConnection>(conninfo);
                   if (!conn->healthy()) {
                     error = conn->error();
                     return conn;
                   }
                   std::string limits = "SET statement_timeout = " + std::to_string(timeouts.statementMs) +
                                        "; SET lock_timeout = " + std::to_string(timeouts.lockMs) +
                                        "; SET idle_in_transaction_session_timeout = " +
                                        std::to_string(timeouts.idleInTransactionMs);
                   if (SqlResult r = conn->script(limits); !r.ok()) {
                     error = r.message;
                     return nullptr;
                   }
                   return conn;
                 },
                 maxConnections, timeouts) {}

}  // namespace srv
