// SqlConnection over one PostgreSQL connection (libpq), with statements prepared once each.
// BEGIN costs no round trip of its own: it goes out in one pipeline with the statement after it,
// and COMMIT can go out with the last statements (runAllAndCommit).
#pragma once

#include <string>
#include <unordered_map>

#include "server/Sql.h"

struct pg_conn;

namespace srv {

class PgConnection final : public SqlConnection {
 public:
  // Connects with a libpq connection string. On failure healthy() is false and error() says why.
  explicit PgConnection(const std::string& conninfo);
  ~PgConnection() override;
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  SqlResult run(std::string_view sql, std::span<const SqlParam> params) override;
  // One round trip: the statements go out in a pipeline and their results come back together.
  std::vector<SqlResult> runAll(std::span<const SqlStatement> statements) override;
  // One round trip too; a lone statement with nothing sent yet since BEGIN runs as its own
  // transaction, without BEGIN and COMMIT.
  std::vector<SqlResult> runAllAndCommit(std::span<const SqlStatement> statements) override;
  SqlResult script(std::string_view sql) override;
  bool healthy() const override;
  const std::string& error() const { return error_; }

 private:
  // The prepared statement's name for `sql`, preparing it on first use (empty on failure).
  const std::string* prepare(const std::string& sql, SqlResult& failure);
  // One statement on its own round trip (no BEGIN pending).
  SqlResult execute(std::string_view sql, std::span<const SqlParam> params);
  std::vector<SqlResult> pipeline(std::span<const SqlStatement> statements);
  // pipeline() with the pending BEGIN in front and COMMIT at the end when asked; one result per
  // statement of `statements`, and the commit's last.
  std::vector<SqlResult> pipelineInTransaction(std::span<const SqlStatement> statements, bool commit);
  pg_conn* conn_ = nullptr;
  bool beginPending_ = false;  // BEGIN was asked for and is not sent yet
  std::string error_;
  std::unordered_map<std::string, std::string> prepared_;  // sql text -> statement name
};

}  // namespace srv
