// One transaction's view of its connection: the statements a storage operation's body runs.
// A failed statement is remembered so that the transaction can be rolled back and, when the
// failure is transient, run again. Used by one thread, for one attempt of one operation.
#pragma once

#include <functional>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "server/Result.h"
#include "server/Sql.h"

namespace srv {

class SqlTx {
 public:
  // `ownsCommit`: the transaction is this body's alone, so the body may end it (allAndCommit).
  explicit SqlTx(SqlConnection& c, bool ownsCommit = false) : conn_(c), ownsCommit_(ownsCommit) {}
  SqlResult q(std::string_view sql, std::initializer_list<SqlParam> params = {});
  SqlResult q(std::string_view sql, const std::vector<SqlParam>& params);
  SqlResult script(std::string_view sql);
  // Runs the statements in one round trip where the driver can (SqlConnection::runAll).
  std::vector<SqlResult> all(std::span<const SqlStatement> statements);
  // all(), then the commit, in the same round trip where the driver can: the body's last use of
  // the database. One result per statement; a failed commit fails them all. Where the
  // transaction is shared (one writer's batch) it is all(), and the commit comes later.
  std::vector<SqlResult> allAndCommit(std::span<const SqlStatement> statements);
  bool committed() const { return committed_; }
  // Commits when `status` is good and the body has not (answering the commit's failure if it
  // fails), rolls back otherwise; answers the operation's status.
  Status end(Status status);
  Error fail(const SqlResult& r);  // the error to return for a failed statement
  SqlFailure lastFailure() const { return last_; }

 private:
  SqlConnection& conn_;
  bool ownsCommit_;
  bool committed_ = false;
  SqlFailure last_ = SqlFailure::None;
};

// An operation's work inside one transaction; it may run more than once (a retry), so it must
// reset what it fills.
using SqlTxBody = std::function<Status(SqlTx&)>;

}  // namespace srv
