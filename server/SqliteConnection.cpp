/*
 * Opens a SQLite file, sets it up, and runs SQL on it with results returned as text or null. Each
 * distinct SQL text is prepared once and kept in statements_ until the destructor, so callers
 * should pass values as parameters rather than build them into the text. A failed open or setup
 * leaves db_ null, and run and script then answer Disconnected with the stored error.
 */
#include "server/SqliteConnection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>

namespace srv {

SqliteConnection::SqliteConnection(const std::string& path, int busyTimeoutMs) {
  // A new database is readable by its owner only (SQLite gives its -wal and -shm files the same
  // mode); it holds players' data and session hashes.
  if (!path.empty() && path != ":memory:" && path.rfind("file:", 0) != 0) {
    // O_EXCL makes this fail on a file that already exists, whose mode then stays as it is.
    int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
  }
  int rc = sqlite3_open_v2(path.c_str(), &db_,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    error_ = db_ ? sqlite3_errmsg(db_) : "cannot open database";
    // SQLite can hand back a handle even when opening fails, and it must still be closed.
    sqlite3_close(db_);
    db_ = nullptr;
    return;
  }
  sqlite3_busy_timeout(db_, busyTimeoutMs);
  sqlite3_extended_result_codes(db_, 1);
  char* err = nullptr;
  rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;",
                    nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    error_ = err ? err : "cannot set up database";
    sqlite3_free(err);
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

SqliteConnection::~SqliteConnection() {
  // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
  // ones.
  for (auto& [_, p] : statements_) sqlite3_finalize(p.stmt);
  if (db_) sqlite3_close(db_);
}

SqlResult SqliteConnection::failure(int rc) {
  SqlResult r;
  // Extended codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
  // 0xff is 5, SQLITE_BUSY.
  int primary = rc & 0xff;
  r.failure = (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) ? SqlFailure::Busy
              : primary == SQLITE_CONSTRAINT                        ? SqlFailure::Constraint
              : primary == SQLITE_FULL                              ? SqlFailure::Full
                                                                    : SqlFailure::Other;
  r.message = sqlite3_errmsg(db_);
  return r;
}

SqlResult SqliteConnection::run(std::string_view sql, std::span<const SqlParam> params) {
  if (!db_) return SqlResult{SqlFailure::Disconnected, error_, {}};
  auto it = statements_.find(sql);
  if (it == statements_.end()) {
    Prepared p;
    int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &p.stmt,
                                nullptr);
    if (rc != SQLITE_OK) return failure(rc);
    // SQLite numbers $ parameters by first appearance, not by their digits. For "b = $2 AND a =
    // $1", $2 has index 1 and $1 has index 2, so bindIndex becomes {2, 1}.
    for (int k = 1; k <= sqlite3_bind_parameter_count(p.stmt); ++k) {
      const char* name = sqlite3_bind_parameter_name(p.stmt, k);
      if (!name || name[0] != '$') continue;
      auto n = static_cast<std::size_t>(std::atoi(name + 1));
      if (n == 0) continue;
      if (p.bindIndex.size() < n) p.bindIndex.resize(n, 0);
      p.bindIndex[n - 1] = k;
    }
    it = statements_.emplace(std::string(sql), std::move(p)).first;
  }
  sqlite3_stmt* stmt = it->second.stmt;
  const std::vector<int>& bindIndex = it->second.bindIndex;
  sqlite3_reset(stmt);
  // A reset keeps the old bindings; without this, a parameter the caller leaves out would reuse
  // the previous call's value instead of being NULL.
  sqlite3_clear_bindings(stmt);
  for (std::size_t i = 0; i < params.size() && i < bindIndex.size(); ++i) {
    int index = bindIndex[i];
    if (index == 0) continue;  // parameter not used by this statement
    const SqlParam& p = params[i];
    if (std::holds_alternative<std::int64_t>(p)) {
      sqlite3_bind_int64(stmt, index, std::get<std::int64_t>(p));
    } else if (std::holds_alternative<std::string>(p)) {
      const auto& s = std::get<std::string>(p);
      // The text outlives every step of this call; the next call binds afresh before stepping.
      sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    } else {
      sqlite3_bind_null(stmt, index);
    }
  }
  SqlResult result;
  int columns = sqlite3_column_count(stmt);
  for (;;) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      // The message is read before the reset, while it still belongs to the failed step.
      SqlResult f = failure(rc);
      sqlite3_reset(stmt);
      return f;
    }
    SqlRow row;
    row.cols.reserve(columns);
    for (int c = 0; c < columns; ++c) {
      if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
        row.cols.emplace_back(std::nullopt);
      } else {
        // Text is fetched before its byte count, since the conversion to text can change the
        // length; the count keeps embedded zero bytes.
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        row.cols.emplace_back(std::string(text, sqlite3_column_bytes(stmt, c)));
      }
    }
    result.rows.push_back(std::move(row));
  }
  // Ends the statement now, so that a cached one does not hold its read lock until its next use.
  sqlite3_reset(stmt);
  return result;
}

SqlResult SqliteConnection::script(std::string_view sql) {
  if (!db_) return SqlResult{SqlFailure::Disconnected, error_, {}};
  // sqlite3_exec needs a terminating zero, which a string_view does not promise.
  std::string text(sql);
  char* err = nullptr;
  int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    SqlResult r = failure(rc);
    if (err) r.message = err;
    sqlite3_free(err);
    return r;
  }
  return {};
}

}  // namespace srv
