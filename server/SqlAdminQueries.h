// Operator queries of the SQL storages: players by page, boards read straight from the
// statistics table (the admin tool has no rank index of its own). Thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/SqlTransactor.h"
#include "server/Storage.h"

namespace srv {

class SqlAdminQueries {
 public:
  explicit SqlAdminQueries(SqlTransactor& db) : db_(db) {}

  Result<std::vector<AccountRow>> listAccounts(AccountOrder order, std::int64_t offset, int limit);
  Result<std::int64_t> accountCount();
  Result<std::vector<BoardRow>> boardRows(const std::string& statistic, std::int64_t offset, int limit);
  Result<std::optional<std::int64_t>> boardPosition(const std::string& statistic, std::int64_t rowId);
  Result<std::vector<std::int64_t>> playersWithStatistic(const std::string& statistic);

 private:
  SqlTransactor& db_;
};

}  // namespace srv
