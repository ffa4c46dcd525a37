/*
 * Reads typed values out of text columns and gives the batch calls a default form that sends one
 * statement at a time through run(). After a failure the rest receive its kind unsent, so results
 * still line up with statements.
 */
#include "server/Sql.h"

#include <cstdlib>

namespace srv {

std::int64_t SqlRow::i64(std::size_t i) const {
  // at() throws for a column the row does not have.
  const auto& c = cols.at(i);
  return c ? std::strtoll(c->c_str(), nullptr, 10) : 0;
}

std::vector<SqlResult> SqlConnection::runAll(std::span<const SqlStatement> statements) {
  std::vector<SqlResult> out;
  out.reserve(statements.size());
  for (const auto& st : statements) {
    if (!out.empty() && !out.back().ok()) {
      out.push_back(SqlResult{out.back().failure, "not run: an earlier statement failed", {}});
      continue;
    }
    out.push_back(run(st.sql, st.params));
  }
  return out;
}

std::vector<SqlResult> SqlConnection::runAllAndCommit(std::span<const SqlStatement> statements) {
  std::vector<SqlResult> out = runAll(statements);
  // The last result speaks for all, because runAll() carries a failure to the end. An empty list
  // still commits.
  if (!out.empty() && !out.back().ok()) out.push_back(SqlResult{out.back().failure, "not run: an earlier statement failed", {}});
  else out.push_back(run("COMMIT", {}));
  return out;
}

std::string SqlRow::str(std::size_t i) const {
  const auto& c = cols.at(i);
  return c ? *c : std::string();
}

}  // namespace srv
