#include "server/SqliteStorage.h"

#include "server/SqliteConnection.h"

namespace srv {

SqliteStorage::SqliteStorage(std::string path, int maxConnections)
    : SqlStorage(SqlDialect{"sqlite", "INTEGER PRIMARY KEY", "BEGIN IMMEDIATE", "", "", "", "", "", true},
                 [path](std::string& error) -> std::unique_ptr<SqlConnection> {
                   auto conn = std::make_unique<SqliteConnection>(path);
                   if (!conn->healthy()) error = conn->error();
                   return conn;
                 },
                 maxConnections),
      path_(std::move(path)) {}

}  // namespace srv
