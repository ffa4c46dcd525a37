#include "server/StatisticBatcher.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace srv {
namespace {

// PostgreSQL array literals, bound as text: every element quoted, so no name can end one early.
std::string bigintArray(const std::vector<std::int64_t>& values) {
  std::string out = "{";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(values[i]);
  }
  return out + "}";
}

std::string textArray(const std::vector<std::string>& values) {
  std::string out = "{";
  for (std::size_t i = 0; i < values.size(); ++i) {
    out += i ? ",\"" : "\"";
    for (char c : values[i]) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out + "}";
}

bool namesRepeat(const std::vector<std::pair<StatisticDef, std::int64_t>>& updates) {
  for (std::size_t i = 0; i < updates.size(); ++i)
    for (std::size_t j = i + 1; j < updates.size(); ++j)
      if (updates[i].first.name == updates[j].first.name) return true;
  return false;
}

}  // namespace

struct StatisticBatcher::Job {
  Job(std::int64_t r, const std::vector<std::pair<StatisticDef, std::int64_t>>& u) : rowId(r), updates(u) {}
  std::int64_t rowId;
  const std::vector<std::pair<StatisticDef, std::int64_t>>& updates;
  Status status = okStatus();
  std::vector<StatisticRow> rows;
  std::vector<StatChange> changes;
  bool done = false;
  std::condition_variable wake;  // done, or its turn to write a batch
};

Status StatisticBatcher::enable() {
  const SqlDialect& d = db_.dialect();
  if (d.nextArrival.empty()) return okStatus();
  Status st = db_.transact(true, [&](SqlTx& tx) -> Status {
    auto r = tx.q(d.raiseArrival);
    return r.ok() ? okStatus() : Status(tx.fail(r));
  });
  if (st) {
    upserts_ = upserts(d, false);
    batchUpserts_ = upserts(d, true);
    enabled_ = true;
  }
  return st;
}

std::vector<std::string> StatisticBatcher::upserts(const SqlDialect& d, bool batched) {
  // `aggregate` in SQL, from the stored row (s) and the submitted one (excluded).
  auto clamp = [](const std::string& e) {
    return "CASE WHEN " + e + " > 2147483647 THEN 2147483647 WHEN " + e + " < -2147483648 THEN -2147483648 ELSE " +
           e + " END";
  };
  std::vector<std::string> byAggregation(4);
  byAggregation[static_cast<int>(Aggregation::Last)] = "excluded.value";
  byAggregation[static_cast<int>(Aggregation::Max)] =
      "CASE WHEN excluded.value > s.value THEN excluded.value ELSE s.value END";
  byAggregation[static_cast<int>(Aggregation::Min)] =
      "CASE WHEN excluded.value < s.value THEN excluded.value ELSE s.value END";
  byAggregation[static_cast<int>(Aggregation::Sum)] = clamp("s.value + excluded.value");
  // The number taken for the submitted row comes before the row is locked, so only a new row
  // uses it (for an existing one it is a gap); a changed row takes a fresh number in SET, which
  // runs under the row lock, so one player's changes stay in order. Rows are written one at a
  // time, each answered before the next one's number is taken, so a row holding the last number
  // this connection took was inserted or changed. A batch comes as arrays (unnest keeps their
  // order, which is the order its rows are locked in).
  const std::string rows = batched ? "SELECT i.account, i.name, i.value, 1, " + d.nextArrival +
                                         " FROM unnest($1::bigint[], $2::text[], $3::bigint[]) AS i(account, name, value) "
                                   : "VALUES ($1, $2, $3, 1, " + d.nextArrival + ") ";
  for (auto& next : byAggregation)
    next = "INSERT INTO statistics AS s (account, name, value, version, change_seq) " + rows +
           "ON CONFLICT (account, name) DO UPDATE SET value = " + next + ", version = s.version + 1, "
           "change_seq = CASE WHEN " + next + " <> s.value THEN " + d.nextArrival + " ELSE s.change_seq END "
           "RETURNING value, version, change_seq, CASE WHEN change_seq = " + d.lastArrival + " THEN 1 ELSE 0 END" +
           (batched ? ", account, name" : "");
  return byAggregation;
}

Result<std::vector<StatisticRow>> StatisticBatcher::update(
    std::int64_t rowId, const std::vector<std::pair<StatisticDef, std::int64_t>>& updates,
    std::vector<StatChange>& changes) {
  // One statement cannot change a row twice.
  if (namesRepeat(updates)) return updateAlone(rowId, updates, changes);
  // A request that finds fewer than kWriters batches being written writes one of what is
  // queued (one request per player); those arriving meanwhile queue for a later batch.
  Job job(rowId, updates);
  std::unique_lock lock(mutex_);
  queue_.push_back(&job);
  while (!job.done) {
    if (writers_ >= kWriters || queue_.front() != &job) {
      job.wake.wait(lock);
      continue;
    }
    std::vector<Job*> batch;
    for (auto it = queue_.begin(); it != queue_.end() && batch.size() < kMaxBatch;) {
      bool taken = std::any_of(batch.begin(), batch.end(), [&](Job* b) { return b->rowId == (*it)->rowId; });
      if (taken) {
        ++it;
        continue;
      }
      batch.push_back(*it);
      it = queue_.erase(it);
    }
    ++writers_;
    if (!queue_.empty() && writers_ < kWriters) queue_.front()->wake.notify_one();
    lock.unlock();
    writeBatch(batch);
    lock.lock();
    --writers_;
    for (Job* j : batch) {
      j->done = true;
      if (j != &job) j->wake.notify_one();
    }
    if (!queue_.empty()) queue_.front()->wake.notify_one();
  }
  changes = std::move(job.changes);
  if (!job.status) return job.status.error();
  return std::move(job.rows);
}

void StatisticBatcher::writeBatch(const std::vector<Job*>& batch) {
  if (batch.size() == 1) {
    Job& j = *batch.front();
    auto rows = updateAlone(j.rowId, j.updates, j.changes);
    if (rows) j.rows = std::move(*rows);
    else j.status = rows.error();
    return;
  }

  // Every batch locks its rows in one order (aggregation, player, name): two batches never wait
  // for each other both ways.
  struct Item {
    int aggregation;
    std::int64_t rowId;
    std::string name;
    std::int64_t value;
  };
  std::vector<Item> items;
  for (const Job* j : batch)
    for (const auto& [def, value] : j->updates) items.push_back({static_cast<int>(def.aggregation), j->rowId, def.name, value});
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    return std::tie(a.aggregation, a.rowId, a.name) < std::tie(b.aggregation, b.rowId, b.name);
  });
  std::vector<SqlStatement> statements;
  for (std::size_t first = 0; first < items.size();) {
    std::size_t end = first;
    std::vector<std::int64_t> rowIds, values;
    std::vector<std::string> names;
    for (; end < items.size() && items[end].aggregation == items[first].aggregation; ++end) {
      rowIds.push_back(items[end].rowId);
      names.push_back(items[end].name);
      values.push_back(items[end].value);
    }
    statements.push_back({batchUpserts_.at(static_cast<std::size_t>(items[first].aggregation)),
                          {bigintArray(rowIds), textArray(names), bigintArray(values)}});
    first = end;
  }

  Status st = db_.transact(true, [&](SqlTx& tx) -> Status {
    auto results = tx.allAndCommit(statements);
    for (const auto& r : results)
      if (!r.ok()) return tx.fail(r);
    // Each job's rows and changes in the order it listed its statistics.
    std::map<std::pair<std::int64_t, std::string>, const SqlRow*> written;
    for (const auto& r : results)
      for (const SqlRow& row : r.rows) written[{row.i64(4), row.str(5)}] = &row;
    for (Job* j : batch) {
      j->rows.clear();
      j->changes.clear();
      for (const auto& [def, value] : j->updates) {
        auto it = written.find({j->rowId, def.name});
        if (it == written.end()) return Error::of(ErrorCode::InternalError, "a statistic upsert answered no row");
        const SqlRow& row = *it->second;
        if (row.i64(3) != 0) j->changes.push_back({j->rowId, def.name, row.i64(0), row.i64(2)});
        j->rows.push_back({def.name, row.i64(0), row.i64(1)});
      }
    }
    return okStatus();
  });
  if (st) {
    batches_.fetch_add(1, std::memory_order_relaxed);
    batchRequests_.fetch_add(static_cast<std::int64_t>(batch.size()), std::memory_order_relaxed);
    return;
  }
  // Only the database can fail a batch (every player exists, every value is in range), and it
  // would fail each of them alone too.
  for (Job* j : batch) j->status = st;
}

Result<std::vector<StatisticRow>> StatisticBatcher::updateAlone(
    std::int64_t rowId, const std::vector<std::pair<StatisticDef, std::int64_t>>& updates,
    std::vector<StatChange>& changes) {
  // One upsert per statistic, the aggregation done by the database: no statement needs another's
  // answer, so they and the commit travel together (a lone one is its own transaction).
  std::vector<SqlStatement> batch;
  batch.reserve(updates.size());
  for (const auto& [def, value] : updates)
    batch.push_back({upserts_.at(static_cast<std::size_t>(def.aggregation)), {rowId, def.name, value}});
  return db_.transactValue<std::vector<StatisticRow>>(true, [&](SqlTx& tx, auto& out) -> Status {
    changes.clear();
    auto results = tx.allAndCommit(batch);
    for (const auto& r : results)
      if (!r.ok()) return tx.fail(r);
    for (std::size_t i = 0; i < updates.size(); ++i) {
      const SqlRow& row = results[i].rows.at(0);
      const std::string& name = updates[i].first.name;
      if (row.i64(3) != 0) changes.push_back({rowId, name, row.i64(0), row.i64(2)});
      out.push_back({name, row.i64(0), row.i64(1)});
    }
    return okStatus();
  });
}

}  // namespace srv
