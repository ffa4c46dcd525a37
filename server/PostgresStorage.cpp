/*
 * Supplies SqlStorage with its PostgreSQL parts: a dialect made of SQL fragments and a function
 * that opens one connection. That function holds copies of the connection string and the timeouts,
 * so it does not depend on the constructor's arguments staying alive. It sets the session limits
 * before it hands a connection over, and puts the reason for a failure in `error`.
 */
#include "server/PostgresStorage.h"

#include "server/PgConnection.h"

namespace srv {

// The setval fragment moves the sequence past the highest of three marks: with last_value 10, a
// top change_seq of 14 and a clock seq of 12 it sets 15, and the final `false` makes the next
// nextval return 15 itself. The advisory lock is held until its transaction ends.
PostgresStorage::PostgresStorage(std::string conninfo, int maxConnections, StorageTimeouts timeouts)
    : SqlStorage(SqlDialect{"postgres", "BIGSERIAL PRIMARY KEY", "BEGIN", " FOR UPDATE",
                            "SELECT pg_advisory_xact_lock(7361001)",
                            "nextval('stat_arrival')", "CREATE SEQUENCE stat_arrival",
                            "SELECT setval('stat_arrival', GREATEST((SELECT last_value FROM stat_arrival), "
                            "(SELECT COALESCE(MAX(change_seq), 0) FROM statistics), "
                            "(SELECT seq FROM stat_clock WHERE id = 1)) + 1, false)",
                            "currval('stat_arrival')", false, "OCTET_LENGTH(data_key) + OCTET_LENGTH(value)",
                            "SELECT src.relname::text, a.attname::text, dst.relname::text FROM pg_constraint c "
                            "JOIN pg_class src ON src.oid = c.conrelid JOIN pg_class dst ON dst.oid = c.confrelid "
                            "JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = c.conkey[1] "
                            "WHERE c.contype = 'f' AND src.relnamespace = current_schema()::regnamespace "
                            "ORDER BY 1",
                            "SELECT column_name::text FROM information_schema.columns "
                            "WHERE table_schema = current_schema() AND table_name::text = $1::text "
                            "ORDER BY ordinal_position"},
                 [conninfo, timeouts](std::string& error) -> std::unique_ptr<SqlConnection> {
                   auto conn = std::make_unique<PgConnection>(conninfo);
                   if (!conn->healthy()) {
                     error = conn->error();
                     return conn;
                   }
                   // SET lasts for the session, so once per connection is enough. PostgreSQL reads
                   // these bare numbers as milliseconds.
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
