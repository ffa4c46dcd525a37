// The small SQL driver interface the storages are written against.
//
// Every statement goes through run(), which prepares it once per connection and binds the
// parameters: outside input never becomes SQL text. Placeholders are written $1, $2, ... for both
// drivers. A connection is used by one thread at a time (the storage's pool hands it out).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace srv {

using SqlParam = std::variant<std::nullptr_t, std::int64_t, std::string>;

struct SqlRow {
  std::vector<std::optional<std::string>> cols;
  bool isNull(std::size_t i) const { return !cols.at(i).has_value(); }
  std::int64_t i64(std::size_t i) const;  // 0 for NULL
  std::string str(std::size_t i) const;   // "" for NULL
};
using SqlRows = std::vector<SqlRow>;

// Full: the disk (or the database's size limit) is full.
enum class SqlFailure { None, Busy, Constraint, Disconnected, Full, Other };

struct SqlResult {
  SqlFailure failure = SqlFailure::None;
  std::string message;
  SqlRows rows;
  bool ok() const { return failure == SqlFailure::None; }
};

struct SqlStatement {
  std::string_view sql;
  std::vector<SqlParam> params;
};

class SqlConnection {
 public:
  virtual ~SqlConnection() = default;
  // Runs one prepared statement (cached by its text) with positional parameters.
  virtual SqlResult run(std::string_view sql, std::span<const SqlParam> params) = 0;
  // Runs statements in order, in one round trip where the driver can; after a failure the
  // rest are not run (their results fail too). One result per statement. Meant for use inside
  // a transaction: outside one, a failure may also undo the statements before it.
  virtual std::vector<SqlResult> runAll(std::span<const SqlStatement> statements);
  // runAll() inside a transaction, then COMMIT, in one round trip where the driver can: one
  // result per statement and then the commit's (failed, without being tried, when a statement
  // failed; the transaction then still needs its ROLLBACK).
  virtual std::vector<SqlResult> runAllAndCommit(std::span<const SqlStatement> statements);
  // Runs a fixed, parameterless script of several statements (schema migrations only).
  virtual SqlResult script(std::string_view sql) = 0;
  // False once the connection is known to be unusable; the pool then drops it.
  virtual bool healthy() const = 0;
};

}  // namespace srv
