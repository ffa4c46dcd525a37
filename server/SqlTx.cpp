/*
 * Runs a transaction's statements on one connection and keeps in last_ the kind of failure met,
 * which later successes do not clear. A body calls the statement methods and turns a failed result
 * into an error with fail; its status then goes to end, which commits or rolls back. committed_
 * tells end that allAndCommit has already committed.
 */
#include "server/SqlTx.h"

#include <algorithm>

#include "server/ServerLog.h"

namespace srv {

SqlResult SqlTx::q(std::string_view sql, std::initializer_list<SqlParam> params) {
  SqlResult r = conn_.run(sql, std::span<const SqlParam>(params.begin(), params.size()));
  if (!r.ok()) last_ = r.failure;
  return r;
}

SqlResult SqlTx::q(std::string_view sql, const std::vector<SqlParam>& params) {
  SqlResult r = conn_.run(sql, std::span<const SqlParam>(params.data(), params.size()));
  if (!r.ok()) last_ = r.failure;
  return r;
}

std::vector<SqlResult> SqlTx::all(std::span<const SqlStatement> statements) {
  auto results = conn_.runAll(statements);
  for (const auto& r : results)
    if (!r.ok()) {
      last_ = r.failure;
      break;
    }
  return results;
}

std::vector<SqlResult> SqlTx::allAndCommit(std::span<const SqlStatement> statements) {
  if (!ownsCommit_) return all(statements);
  // The last result is the commit's own and is split off: three statements come back as four
  // results, and the caller gets three.
  auto results = conn_.runAllAndCommit(statements);
  SqlResult commit = std::move(results.back());
  results.pop_back();
  auto failed = std::find_if(results.begin(), results.end(), [](const SqlResult& r) { return !r.ok(); });
  if (failed != results.end()) {
    last_ = failed->failure;
  } else if (commit.ok()) {
    committed_ = true;
  } else {
    last_ = commit.failure;
    for (auto& r : results) r = commit;  // undone
  }
  return results;
}

SqlResult SqlTx::script(std::string_view sql) {
  SqlResult r = conn_.script(sql);
  if (!r.ok()) last_ = r.failure;
  return r;
}

Status SqlTx::end(Status status) {
  if (status && !committed_) {
    if (SqlResult commit = q("COMMIT"); !commit.ok()) status = fail(commit);
  }
  // A COMMIT that failed above has made the status bad, so it is rolled back here too. Going
  // straight to the connection leaves last_ at the failure that led here.
  if (!status) conn_.run("ROLLBACK", {});
  return status;
}

Error SqlTx::fail(const SqlResult& r) {
  // Busy is answered without a log line; a constraint failure falls to the default and is logged
  // as an error.
  switch (r.failure) {
    case SqlFailure::Busy: return Error::of(ErrorCode::StorageBusy, "The database is busy; please try again");
    case SqlFailure::Disconnected:
      serverLog(LogLevel::Warn, "storage connection lost", {{"error", r.message}});
      return Error::of(ErrorCode::ServiceUnavailable, "The game server's database cannot be reached");
    case SqlFailure::Full:
      serverLog(LogLevel::Error, "storage full", {{"error", r.message}});
      return Error::of(ErrorCode::ServiceUnavailable, "The game server's storage is full; try again later");
    default:
      serverLog(LogLevel::Error, "storage error", {{"error", r.message}});
      return Error::of(ErrorCode::InternalError, "Storage error");
  }
}

}  // namespace srv
