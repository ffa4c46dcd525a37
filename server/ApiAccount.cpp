// Api: moving an account to another device, and what the service keeps about a player (read
// and deleted on the player's request).
#include "server/Api.h"
#include "server/ServerLog.h"
#include "server/TransferCode.h"

namespace srv {

Json playerRecordsJson(const PlayerRecords& records) {
  Json out = Json::object();
  for (const auto& t : records.tables) {
    Json rows = Json::array();
    for (const auto& r : t.rows) {
      Json row = Json::object();
      for (std::size_t i = 0; i < t.columns.size() && i < r.size(); ++i) {
        const std::string& column = t.columns[i];
        if (!r[i]) row[column] = nullptr;
        else if (column.ends_with("_hash")) row[column] = "(a one-way hash of a credential)";
        else row[column] = *r[i];
      }
      rows.push_back(std::move(row));
    }
    out[t.table] = std::move(rows);
  }
  return out;
}

Result<Json> Api::accountTransferCode(Call& call) {
  const std::string code = newTransferCode();
  const std::int64_t expires = call.nowMs + settings_.transferCodeLifetimeMs;
  if (Status st = storage_.putTransferCode(call.rowId, transferCodeHash(transferKey_, *normalizeTransferCode(code)),
                                           call.nowMs, expires);
      !st)
    return st.error();
  serverLog(LogLevel::Info, "transfer code made", {{"account", call.accountId}});
  return Json{{"code", code}, {"expiresMs", expires}};
}

std::optional<Error> Api::claimTransferCode(const Call& call, const std::string& typed,
                                            const std::string& customHash) {
  // Failures count per client address (guessing codes from one place) and per code (one code
  // tried from many places), with the login's throttle.
  const std::string addressKey = "addr:" + call.request.peer;
  auto bare = normalizeTransferCode(typed);
  const std::string hash = transferCodeHash(transferKey_, bare.value_or(typed));
  const std::string codeKey = "code:" + hash;
  if (std::int64_t wait = throttle_.waitFor(codeKey, call.nowMs); wait > 0) {
    Error e = Error::of(ErrorCode::TooManyRequests, "Too many tries of this transfer code; try again later");
    e.details["retryAfterMs"].push_back(std::to_string(wait));
    return e;
  }
  auto refused = [&](Error e) {
    throttle_.failure(addressKey, call.nowMs);
    throttle_.failure(codeKey, call.nowMs);
    return e;
  };
  if (!bare) {
    Error e = Error::field("transferCode", "A transfer code is ten letters and digits, as the other device shows it");
    e.code = ErrorCode::TransferCodeRefused;
    return refused(e);
  }
  auto claim = storage_.claimTransferCode(hash, customHash, call.nowMs);
  if (!claim) return claim.error();
  switch (claim->outcome) {
    case TransferClaim::Moved:
      throttle_.success(codeKey);
      // This instance drops the moved account's sessions at once; others at their next look.
      sessions_.clear(call.nowMs);
      serverLog(LogLevel::Info, "account moved to another device", {});
      return std::nullopt;
    case TransferClaim::DeviceTaken:
      return Error::of(ErrorCode::DeviceHasAccount,
                       "This device already plays under an account of its own; a transfer code is for a new device");
    case TransferClaim::Refused:
      break;
  }
  Error e = Error::field("transferCode", "This transfer code is not valid: it may be mistyped, used or expired");
  e.code = ErrorCode::TransferCodeRefused;
  return refused(e);
}

Result<Json> Api::accountExport(Call& call) {
  auto records = storage_.playerRecords(call.rowId);
  if (!records) return records.error();
  return Json{{"accountId", call.accountId}, {"exportedMs", call.nowMs}, {"records", playerRecordsJson(*records)}};
}

Result<Json> Api::accountDelete(Call& call) {
  // Deleting cannot be undone: the request must say it means it.
  auto confirm = boolField(call.body, "confirm");
  if (!confirm) return confirm.error();
  if (!*confirm) return Error::field("confirm", "Deleting the account needs \"confirm\": true");
  auto removed = storage_.deletePlayer(call.rowId);
  if (!removed) return removed.error();
  // The boards follow at once; a rank store that cannot be reached now is filled again from
  // storage (which no longer holds the player) by its upkeep or a rebuild.
  if (Status st = ranks_->remove(call.rowId, removed->statistics); !st)
    serverLog(LogLevel::Warn, "rank store: a deleted player stays ranked until the next rebuild",
              {{"error", st.error().message}});
  sessions_.clear(call.nowMs);
  accounts_.erase(call.rowId, call.nowMs);
  Json counts = Json::object();
  for (const auto& t : removed->tables) counts[t.table] = t.rows.size();
  serverLog(LogLevel::Info, "account deleted", {{"account", call.accountId}, {"rows", std::to_string(removed->rowCount())}});
  // Counts only: the rows themselves are what account/export gave, and a long history would
  // make an answer too large for a client to take, after the deletion has happened.
  return Json{{"accountId", call.accountId}, {"removed", counts}};
}

}  // namespace srv
