/*
 * Runs SQL on one libpq connection and turns each PGresult into a SqlResult. run() holds back a
 * BEGIN in beginPending_ until the next statement shows whether it can share a round trip, or be
 * dropped because nothing ran or a lone statement commits by itself. Statements are prepared once
 * per SQL text, then go out singly through execute() or together through pipeline(). The pending
 * flag, the prepared names and the server's transaction state all belong to this one connection
 * and have no lock, so calls on it must not overlap.
 */
#include "server/PgConnection.h"

#include <libpq-fe.h>

#include <cstring>
#include <memory>

namespace srv {
namespace {

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, ResultDeleter>;

// Takes ownership of `raw` and frees it on return, so callers must not clear it. A null result,
// which libpq gives when it could not send or had no memory, counts as a fatal error with the
// connection's own message.
SqlResult fromResult(PGconn* conn, PGresult* raw) {
  PgResult res(raw);
  SqlResult out;
  ExecStatusType st = res ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
  if (st == PGRES_COMMAND_OK || st == PGRES_EMPTY_QUERY) return out;
  if (st == PGRES_TUPLES_OK) {
    int rows = PQntuples(res.get()), cols = PQnfields(res.get());
    out.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
      SqlRow row;
      row.cols.reserve(cols);
      for (int c = 0; c < cols; ++c) {
        // PQgetvalue returns an empty string for NULL, so only PQgetisnull tells the two apart.
        if (PQgetisnull(res.get(), r, c)) row.cols.emplace_back(std::nullopt);
        else row.cols.emplace_back(std::string(PQgetvalue(res.get(), r, c), PQgetlength(res.get(), r, c)));
      }
      out.rows.push_back(std::move(row));
    }
    return out;
  }
  // Points into `res` and lives only as long as it does. It is null for errors that libpq raised
  // itself, hence the check before each comparison.
  const char* state = res ? PQresultErrorField(res.get(), PG_DIAG_SQLSTATE) : nullptr;
  out.message = res ? PQresultErrorMessage(res.get()) : PQerrorMessage(conn);
  // Tested before the SQLSTATE: once the connection is lost, that matters more to the caller than
  // the code the server last sent.
  if (PQstatus(conn) != CONNECTION_OK) {
    out.failure = SqlFailure::Disconnected;
  } else if (state && (std::strcmp(state, "40001") == 0 || std::strcmp(state, "40P01") == 0 ||
                       std::strcmp(state, "55P03") == 0 || std::strcmp(state, "57014") == 0)) {
    out.failure = SqlFailure::Busy;  // serialization failure, deadlock, lock or statement time-out
  } else if (state && (std::strcmp(state, "53100") == 0 || std::strcmp(state, "53200") == 0)) {
    out.failure = SqlFailure::Full;  // disk full, out of memory
  } else if (state && std::strncmp(state, "23", 2) == 0) {
    // Class 23 is every integrity violation, such as 23505 (unique) and 23503 (foreign key), so
    // two characters are enough.
    out.failure = SqlFailure::Constraint;
  } else {
    out.failure = SqlFailure::Other;
  }
  return out;
}

}  // namespace

PgConnection::PgConnection(const std::string& conninfo) {
  conn_ = PQconnectdb(conninfo.c_str());
  // libpq hands back a connection object even when connecting fails; it stays in conn_ to supply
  // the message and is freed by the destructor.
  if (PQstatus(conn_) != CONNECTION_OK) {
    error_ = PQerrorMessage(conn_);
    return;
  }
  // Keep server notices (e.g. "relation already exists") off standard error.
  PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
}

PgConnection::~PgConnection() {
  if (conn_) PQfinish(conn_);
}

// Reports the status libpq last saw without asking the server, so a server that has gone away
// shows only after a command fails.
bool PgConnection::healthy() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

// The returned pointer stays good while more statements are added, because unordered_map does not
// move its elements when it rehashes; pipeline() collects several before using them. Names count
// up from the map's size: s1, s2, s3. Only a success is stored, so a failed name is free to be
// used again.
const std::string* PgConnection::prepare(const std::string& sql, SqlResult& failure) {
  auto it = prepared_.find(sql);
  if (it == prepared_.end()) {
    std::string name = "s";  // appended, not "s" + ...: GCC 12 warns falsely (-Wrestrict) at -O3 there
    name += std::to_string(prepared_.size() + 1);
    SqlResult prep = fromResult(conn_, PQprepare(conn_, name.c_str(), sql.c_str(), 0, nullptr));
    if (!prep.ok()) {
      failure = std::move(prep);
      return nullptr;
    }
    it = prepared_.emplace(sql, name).first;
  }
  return &it->second;
}

namespace {

// Parameters as libpq takes them: text, or null pointers for NULL.
struct PgParams {
  // Sized in full before any c_str() is taken: a short string keeps its characters inside the
  // string object, so growing the vector would leave `values` dangling.
  std::vector<std::string> text;
  std::vector<const char*> values;
  explicit PgParams(std::span<const SqlParam> params) : text(params.size()), values(params.size(), nullptr) {
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (std::holds_alternative<std::int64_t>(params[i])) {
        text[i] = std::to_string(std::get<std::int64_t>(params[i]));
        values[i] = text[i].c_str();
      } else if (std::holds_alternative<std::string>(params[i])) {
        // Borrowed from the caller's parameter, which must outlive the send. Any other alternative
        // leaves the null pointer that libpq sends as NULL.
        values[i] = std::get<std::string>(params[i]).c_str();
      }
    }
  }
};

}  // namespace

SqlResult PgConnection::run(std::string_view sql, std::span<const SqlParam> params) {
  if (!healthy()) return SqlResult{SqlFailure::Disconnected, error_.empty() ? "not connected" : error_, {}};
  // Only remembered here. The success returned says nothing about the server; a BEGIN that fails
  // later is reported through the statement sent with it.
  if (params.empty() && sql == "BEGIN" && !beginPending_) {
    beginPending_ = true;
    return {};
  }
  if (beginPending_) {
    if (params.empty() && (sql == "COMMIT" || sql == "ROLLBACK")) {  // nothing ran: nothing to end
      beginPending_ = false;
      return {};
    }
    SqlStatement one{sql, std::vector<SqlParam>(params.begin(), params.end())};
    // With the flag set, runAll() puts BEGIN in front and removes its result again, so the front
    // entry belongs to this statement.
    auto results = runAll(std::span<const SqlStatement>(&one, 1));
    return std::move(results.front());
  }
  // After a lone statement ran as its own transaction there is nothing to roll back.
  if (params.empty() && sql == "ROLLBACK" && PQtransactionStatus(conn_) == PQTRANS_IDLE) return {};
  return execute(sql, params);
}

SqlResult PgConnection::execute(std::string_view sql, std::span<const SqlParam> params) {
  SqlResult failure;
  const std::string* name = prepare(std::string(sql), failure);
  if (!name) return failure;
  // Text values with embedded NUL bytes cannot travel in libpq's text format; validation
  // refuses control characters before they get here.
  PgParams p(params);
  return fromResult(conn_, PQexecPrepared(conn_, name->c_str(), static_cast<int>(params.size()), p.values.data(),
                                          nullptr, nullptr, 0));
}

// Without a pending BEGIN, pipelined statements join the open transaction; if none is open they
// share the implicit one that ends at the sync point.
std::vector<SqlResult> PgConnection::runAll(std::span<const SqlStatement> statements) {
  if (!beginPending_) return pipeline(statements);
  return pipelineInTransaction(statements, false);
}

std::vector<SqlResult> PgConnection::runAllAndCommit(std::span<const SqlStatement> statements) {
  // PostgreSQL commits a lone statement by itself, which saves BEGIN and COMMIT. The second result
  // stands in for the commit and repeats the statement's failure, so a caller that looks only at
  // the last entry still sees it.
  if (beginPending_ && statements.size() == 1) {
    beginPending_ = false;
    std::vector<SqlResult> out{execute(statements[0].sql, statements[0].params)};
    out.push_back(out.front().ok() ? SqlResult{} : out.front());
    return out;
  }
  return pipelineInTransaction(statements, true);
}

std::vector<SqlResult> PgConnection::pipelineInTransaction(std::span<const SqlStatement> statements, bool commit) {
  const bool begin = beginPending_;
  // Cleared whatever happens next, so that a later ROLLBACK is judged by the real transaction
  // status and not answered as if nothing had run.
  beginPending_ = false;
  std::vector<SqlStatement> all;
  all.reserve(statements.size() + 2);
  if (begin) all.push_back({"BEGIN", {}});
  all.insert(all.end(), statements.begin(), statements.end());
  // When an earlier statement fails while running, this COMMIT is skipped with the rest, and the
  // transaction stays open and failed until a ROLLBACK.
  if (commit) all.push_back({"COMMIT", {}});
  auto results = pipeline(all);
  // Two statements with a commit go out as BEGIN, a, b, COMMIT and give four results; dropping the
  // first leaves a, b and the commit.
  if (begin) {
    // A BEGIN that failed fails the statements after it (the pipeline aborted them).
    if (!results.front().ok())
      for (std::size_t i = 1; i < results.size(); ++i) results[i] = results.front();
    results.erase(results.begin());
  }
  return results;
}

std::vector<SqlResult> PgConnection::pipeline(std::span<const SqlStatement> statements) {
  std::vector<SqlResult> out;
  // Gives one result per statement even when nothing was sent, so callers can index the results by
  // statement.
  auto failAll = [&](SqlResult why) {
    out.assign(statements.size(), why);
    return out;
  };
  if (!healthy()) return failAll(SqlResult{SqlFailure::Disconnected, "not connected", {}});
  std::vector<const std::string*> names;
  // All preparing is done before pipeline mode starts, because libpq refuses the blocking
  // PQprepare inside it. Each new SQL text costs a round trip here, once.
  for (const auto& st : statements) {
    SqlResult failure;
    const std::string* name = prepare(std::string(st.sql), failure);
    if (!name) return failAll(failure);
    names.push_back(name);
  }
  if (PQenterPipelineMode(conn_) != 1) {  // one at a time, as SqlConnection::runAll does
    for (const auto& st : statements) {
      if (!out.empty() && !out.back().ok())
        out.push_back(SqlResult{out.back().failure, "not run: an earlier statement failed", {}});
      else
        out.push_back(execute(st.sql, st.params));
    }
    return out;
  }
  bool sent = true;
  for (std::size_t i = 0; i < statements.size() && sent; ++i) {
    // libpq copies the values into its output buffer during the send, so these may go at the end
    // of each pass.
    PgParams p(statements[i].params);
    sent = PQsendQueryPrepared(conn_, names[i]->c_str(), static_cast<int>(statements[i].params.size()),
                               p.values.data(), nullptr, nullptr, 0) == 1;
  }
  // The sync point ends the batch: after an error the server skips everything up to it.
  sent = sent && PQpipelineSync(conn_) == 1;
  if (!sent) {
    error_ = PQerrorMessage(conn_);
    PQexitPipelineMode(conn_);
    return failAll(SqlResult{SqlFailure::Disconnected, error_, {}});
  }
  for (std::size_t i = 0; i < statements.size(); ++i) {
    PGresult* res = PQgetResult(conn_);
    // Only the statement that failed carries the real error. Those behind it come back as aborted
    // and take over its kind: if the second of four is Busy, the third and fourth are Busy too.
    if (res && PQresultStatus(res) == PGRES_PIPELINE_ABORTED) {
      PQclear(res);
      out.push_back(SqlResult{out.empty() ? SqlFailure::Other : out.back().failure,
                              "not run: an earlier statement failed", {}});
    } else {
      out.push_back(fromResult(conn_, res));
    }
    while (PGresult* extra = PQgetResult(conn_)) PQclear(extra);  // the NULL that ends each result
  }
  // The sync point's own result, then leave pipeline mode.
  while (PGresult* res = PQgetResult(conn_)) {
    bool sync = PQresultStatus(res) == PGRES_PIPELINE_SYNC;
    PQclear(res);
    if (sync) break;
  }
  // libpq will not leave pipeline mode while results are unread, hence the draining down to the
  // sync result.
  PQexitPipelineMode(conn_);
  return out;
}

// Uses PQexec because it accepts several statements separated by semicolons, which a prepared
// statement cannot hold. The result is that of the last command run.
SqlResult PgConnection::script(std::string_view sql) {
  if (!healthy()) return SqlResult{SqlFailure::Disconnected, error_, {}};
  if (beginPending_) {
    beginPending_ = false;
    if (SqlResult begin = execute("BEGIN", {}); !begin.ok()) return begin;
  }
  std::string text(sql);
  return fromResult(conn_, PQexec(conn_, text.c_str()));
}

}  // namespace srv
