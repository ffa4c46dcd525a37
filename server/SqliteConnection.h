// SqlConnection over one SQLite database file (WAL mode, busy time-out, cached statements).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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
  // A prepared statement and, for each positional parameter $1, $2, ..., its bind index (0 when
  // the statement does not use it).
  struct Prepared {
    sqlite3_stmt* stmt = nullptr;
    std::vector<int> bindIndex;
  };
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  SqlResult failure(int rc);
  sqlite3* db_ = nullptr;
  std::string error_;
  std::unordered_map<std::string, Prepared, TextHash, std::equal_to<>> statements_;
};

}  // namespace srv
