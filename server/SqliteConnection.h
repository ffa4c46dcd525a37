// SqlConnection over one SQLite database file (WAL mode, busy time-out, cached statements).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "server/Sql.h"

struct sqlite3;
struct sqlite3_stmt;

namespace srv {

class SqliteConnection final : public SqlConnection {
 public:
  // Opens (creating) the file. On failure healthy() is false and error() says why.
  explicit SqliteConnection(const std::string& path, int busyTimeoutMs = 2000);
  ~SqliteConnection() override;
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  SqlResult run(std::string_view sql, std::span<const SqlParam> params) override;
  SqlResult script(std::string_view sql) override;
  bool healthy() const override { return db_ != nullptr; }
  const std::string& error() const { return error_; }

 private:
  SqlResult failure(int rc);
  sqlite3* db_ = nullptr;
  std::string error_;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace srv
