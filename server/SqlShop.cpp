/*
 * Sells shop items for currency and lists what an account owns. A purchase runs in one
 * transaction: it looks for the request key, claims the item by inserting its inventory row, then
 * takes the price, and deletes the claim if the balance is too small. Outcomes such as a repeat or
 * too little money are reported in the PurchaseRow, while database errors go through tx.fail.
 */
#include "server/SqlShop.h"

namespace srv {
namespace {

// Replaces whatever out held, so earlier contents never mix with the rows read; an account with no
// items gives an empty list.
Status readInventory(SqlTx& tx, std::int64_t rowId, std::vector<std::string>& out) {
  auto r = tx.q("SELECT item_id FROM shop_inventory WHERE account = $1 ORDER BY item_id", {rowId});
  if (!r.ok()) return tx.fail(r);
  out.clear();
  for (auto& row : r.rows) out.push_back(row.str(0));
  return okStatus();
}

}  // namespace

Result<PurchaseRow> SqlShop::buyItem(std::int64_t rowId, const CurrencyDef& currency, const std::string& itemId,
                                        std::int64_t price, const std::string& requestKey, std::int64_t nowMs) {
  return db_.transactValue<PurchaseRow>(true, [&](SqlTx& tx, auto& out) -> Status {
    // Shared ending of every outcome. It reads the balance inside the transaction, so after a
    // purchase it shows the price taken. A repeat or reused key can get here before a balance row
    // exists, hence the fallback to the starting balance.
    auto finish = [&](Purchase outcome) -> Status {
      out.outcome = outcome;
      auto cur = tx.q("SELECT balance FROM balances WHERE account = $1 AND code = $2", {rowId, currency.code});
      if (!cur.ok()) return tx.fail(cur);
      out.balance = cur.rows.empty() ? currency.startingBalance : cur.rows[0].i64(0);
      return readInventory(tx, rowId, out.inventory);
    };
    auto sameKey = tx.q("SELECT item_id FROM shop_inventory WHERE account = $1 AND request_key = $2",
                        {rowId, requestKey});
    if (!sameKey.ok()) return tx.fail(sameKey);
    if (!sameKey.rows.empty())
      return finish(sameKey.rows[0].str(0) == itemId ? Purchase::Repeated : Purchase::KeyReused);

    // The UPDATE below can charge only an existing row, so a first-time buyer gets the starting
    // balance here; an existing balance is left alone.
    auto ensure = tx.q("INSERT INTO balances (account, code, balance) VALUES ($1, $2, $3) "
                       "ON CONFLICT (account, code) DO NOTHING",
                       {rowId, currency.code, currency.startingBalance});
    if (!ensure.ok()) return tx.fail(ensure);
    // Claiming before paying lets the (account, item_id) primary key decide between concurrent
    // purchases, and the loser has not been charged.
    auto taken = tx.q("INSERT INTO shop_inventory (account, item_id, price, request_key, acquired_ms) "
                      "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (account, item_id) DO NOTHING RETURNING item_id",
                      {rowId, itemId, price, requestKey, nowMs});
    if (!taken.ok()) return tx.fail(taken);
    if (taken.rows.empty()) {
      // Owned already: by this very request when a concurrent copy of it won the race.
      auto owner = tx.q("SELECT request_key FROM shop_inventory WHERE account = $1 AND item_id = $2", {rowId, itemId});
      if (!owner.ok()) return tx.fail(owner);
      const bool same = !owner.rows.empty() && owner.rows[0].str(0) == requestKey;
      return finish(same ? Purchase::Repeated : Purchase::Owned);
    }
    // Check and subtraction are one statement, so no other spend fits between them. With 100, a
    // price of 30 leaves 70, while 150 matches no row.
    auto paid = tx.q("UPDATE balances SET balance = balance - $3 WHERE account = $1 AND code = $2 "
                     "AND balance >= $3 RETURNING balance",
                     {rowId, currency.code, price});
    if (!paid.ok()) return tx.fail(paid);
    if (paid.rows.empty()) {
      // This outcome ends with an ok status rather than a failure, so the claim is removed by
      // hand. The key goes with it, and the same request can be tried again later.
      auto undo = tx.q("DELETE FROM shop_inventory WHERE account = $1 AND item_id = $2", {rowId, itemId});
      if (!undo.ok()) return tx.fail(undo);
      return finish(Purchase::Insufficient);
    }
    return finish(Purchase::Bought);
  });
}

Result<std::vector<std::string>> SqlShop::inventory(std::int64_t rowId) {
  return db_.transactValue<std::vector<std::string>>(false, [&](SqlTx& tx, auto& out) -> Status {
    return readInventory(tx, rowId, out);
  });
}

}  // namespace srv
