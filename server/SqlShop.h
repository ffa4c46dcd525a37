// The shop in the SQL storages: purchases and what each player owns.
//
// A purchase inserts the item first: a concurrent purchase of the same item then waits on that
// row (PostgreSQL) or on the single writer (SQLite) and finds it owned, so the coins are taken
// at most once; a balance too low removes the row again within the transaction.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/SqlTransactor.h"
#include "server/Storage.h"

namespace srv {

class SqlShop {
 public:
  explicit SqlShop(SqlTransactor& db) : db_(db) {}

  Result<PurchaseRow> buyItem(std::int64_t rowId, const CurrencyDef& currency, const std::string& itemId,
                              std::int64_t price, const std::string& requestKey, std::int64_t nowMs);
  Result<std::vector<std::string>> inventory(std::int64_t rowId);

 private:
  SqlTransactor& db_;
};

}  // namespace srv
