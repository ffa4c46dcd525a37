#include "server/AccountHandlers.h"

#include "server/PlayerHandlers.h"
#include "server/ServerLog.h"
#include "server/Tickets.h"
#include "server/TransferCode.h"
#include "server/TrustedProxies.h"

namespace srv {
namespace {

// At most this many currency keys are asked about at a login (the client asks at most 256).
constexpr std::size_t kMaxAskedCurrencyKeys = 256;

}  // namespace

AccountHandlers::AccountHandlers(ServiceContext& context, AuthGate& gate)
    : ctx_(context),
      gate_(gate),
      addressAccounts_(context.settings.newAccountsPerAddress),
      networkAccounts_(context.settings.newAccountsPerNetwork) {}

Result<Json> AccountHandlers::login(ApiCall& call) {
  // Failures count per client address (guessing many identifiers from one place) and per
  // custom identifier (one identifier tried from many places).
  const std::string addressKey = "addr:" + call.request.peer;
  std::string idKey;
  auto throttled = [&](const std::string& key, const char* what) -> std::optional<Error> {
    std::int64_t wait = gate_.waitFor(key, call.nowMs);
    if (wait <= 0) return std::nullopt;
    Error e = Error::of(ErrorCode::TooManyRequests, std::string("Too many failed logins ") + what + "; try again later");
    e.details["retryAfterMs"].push_back(std::to_string(wait));
    return e;
  };
  if (auto e = throttled(addressKey, "from this address")) return *e;
  auto refuse = [&](Error e) -> Result<Json> {
    gate_.failed(addressKey, call.nowMs);
    if (!idKey.empty()) gate_.failed(idKey, call.nowMs);
    return e;
  };
  auto title = optionalText(call.body, "titleId", 64, TextRule::Token);
  if (!title) return refuse(title.error());
  if (!ctx_.settings.titleId.empty() && *title != ctx_.settings.titleId)
    return refuse(Error::field("titleId", "Unknown title"));
  auto customId = textField(call.body, "customId", 6, 128, TextRule::Token);
  if (!customId) return refuse(customId.error());
  const std::string customHash = sha256Hex(*customId);
  if (auto e = throttled("id:" + customHash, "for this account")) return *e;
  idKey = "id:" + customHash;
  auto create = boolField(call.body, "createAccount");
  if (!create) return refuse(create.error());
  // A transfer code brings an account from another device to this one before logging in.
  if (call.body.contains("transferCode")) {
    if (!call.body["transferCode"].is_string())
      return refuse(Error::field("transferCode", "transferCode must be a string"));
    if (auto e = claimTransferCode(call, call.body["transferCode"].get<std::string>(), customHash)) return *e;
    *create = false;  // the account is there now; a new one is never made in its place
  }
  Json infoRequest = call.body.value("infoRequest", Json::object());
  if (!infoRequest.is_object()) return refuse(Error::field("infoRequest", "infoRequest must be an object"));
  // Idempotency keys of currency changes the device kept: the answer says which were applied,
  // so a change whose answer was lost is not counted twice by the device.
  std::vector<std::string> askedKeys;
  if (call.body.contains("currencyKeys")) {
    const Json& keys = call.body["currencyKeys"];
    if (!keys.is_array() || keys.size() > kMaxAskedCurrencyKeys)
      return refuse(Error::field("currencyKeys", "currencyKeys must be a list of at most " +
                                                     std::to_string(kMaxAskedCurrencyKeys) + " keys"));
    for (const auto& k : keys) {
      if (!k.is_string()) return refuse(Error::field("currencyKeys", "currencyKeys must hold strings"));
      if (Status st = checkText(k.get<std::string>(), "currencyKeys", 8, 64, TextRule::Token); !st)
        return refuse(st.error());
      askedKeys.push_back(k.get<std::string>());
    }
  }

  auto starting = ctx_.config.currencies();
  if (!starting) return starting.error();
  // A new account costs a token of the client's address and of its network, and needs disk
  // space. Without them the login still finds an existing account; only a creation is refused.
  const std::string networkKey = networkOf(call.request.peer);
  std::optional<Error> noCreation;
  bool tokensTaken = false;
  if (*create) {
    if (auto low = ctx_.refuseGrowth(call.nowMs)) {
      noCreation = *low;
    } else if (std::int64_t wait = addressAccounts_.take(call.request.peer, call.nowMs); wait > 0) {
      noCreation = Error::of(ErrorCode::TooManyRequests, "Too many new accounts from this address; try again later");
      noCreation->details["retryAfterMs"].push_back(std::to_string(wait));
    } else if (std::int64_t netWait = networkAccounts_.take(networkKey, call.nowMs); netWait > 0) {
      addressAccounts_.refund(call.request.peer);
      noCreation = Error::of(ErrorCode::TooManyRequests, "Too many new accounts from this network; try again later");
      noCreation->details["retryAfterMs"].push_back(std::to_string(netWait));
      noCreation->details["network"].push_back("true");
    } else {
      tokensTaken = true;
    }
  }
  std::string ticket = newSessionTicket();
  LoginRequestRow row{customHash, *create && !noCreation, newAccountId(), sha256Hex(ticket), call.nowMs,
                      call.nowMs + ctx_.settings.ticketLifetimeMs};
  row.wantBalances = flagSet(infoRequest, "virtualCurrency");
  row.wantUserData = flagSet(infoRequest, "userData");
  row.wantStatistics = flagSet(infoRequest, "statistics");
  row.wantTitleData = flagSet(infoRequest, "titleData");
  row.wantXp = row.wantUserData || flagSet(infoRequest, "xp");
  auto outcome = ctx_.storage.login(row, *starting);
  const bool created = outcome && outcome.value() && outcome.value()->created;
  if (tokensTaken && !created) {
    addressAccounts_.refund(call.request.peer);
    networkAccounts_.refund(networkKey);
  }
  if (!outcome) return outcome.error();
  if (!outcome.value() && noCreation) {
    if (noCreation->code == ErrorCode::DiskSpaceLow) ctx_.refusedDiskLow.fetch_add(1, std::memory_order_relaxed);
    else if (noCreation->details.count("network")) ctx_.refusedNetworkAccounts.fetch_add(1, std::memory_order_relaxed);
    else ctx_.refusedAddressAccounts.fetch_add(1, std::memory_order_relaxed);
    noCreation->details.erase("network");
    return *noCreation;
  }
  if (!outcome.value())
    return refuse(Error::of(ErrorCode::AccountNotFound, "No account has this custom identifier"));
  const LoginRow& login = *outcome.value();
  if (login.account.banned)
    return refuse(Error::of(ErrorCode::AccountBanned, "This account is banned; contact the game's support"));
  gate_.succeeded(addressKey);
  gate_.succeeded(idKey);
  gate_.admit(row.ticketHash, {login.account.rowId, row.expiresMs, false, call.nowMs, login.account.accountId});
  call.accountId = login.account.accountId;
  Json answer{{"sessionTicket", ticket},
              {"accountId", login.account.accountId},
              {"newlyCreated", login.created},
              {"ticketExpiresMs", row.expiresMs},
              {"playerInfo", playerInfo(login, infoRequest)}};
  if (call.body.contains("currencyKeys")) {
    auto applied = askedKeys.empty() ? Result<std::vector<std::string>>(std::vector<std::string>{})
                                     : ctx_.storage.appliedCurrencyKeys(login.account.rowId, askedKeys);
    if (!applied) return applied.error();
    answer["appliedCurrencyKeys"] = *applied;
    answer["currencyKeyRetentionMs"] = ctx_.settings.idempotencyKeepMs;
  }
  return answer;
}

Json AccountHandlers::playerInfo(const LoginRow& login, const Json& req) {
  auto want = [&](const char* name) { return flagSet(req, name); };
  const AccountRow& account = login.account;
  Json info = Json::object();
  if (want("accountInfo")) {
    info["accountInfo"] = {{"accountId", account.accountId},
                           {"createdMs", account.createdMs},
                           {"titleInfo",
                            {{"displayName", account.displayName},
                             {"avatarUrl", account.avatarUrl},
                             {"createdMs", account.createdMs},
                             {"lastLoginMs", account.lastLoginMs}}}};
  }
  if (want("playerProfile")) info["playerProfile"] = ProfileCache::profileJson(account, req.value("profileConstraints", Json::object()));
  if (want("virtualCurrency")) {
    Json vc = Json::object();
    for (auto& [code, balance] : ctx_.config.startingBalances()) vc[code] = balance;
    for (auto& [code, balance] : login.balances) vc[code] = balance;
    info["virtualCurrency"] = vc;
  }
  if (want("titleData")) info["titleData"] = login.titleData;
  if (want("userData")) {
    // XP is the server's: the entry the game reads it from holds what verified games gave.
    auto rows = login.userData;
    if (login.xp) rows[PlayerHandlers::kXpKey] = UserDataRow{std::to_string(*login.xp), login.account.lastLoginMs, true};
    else rows.erase(PlayerHandlers::kXpKey);
    info["userData"] = PlayerHandlers::userDataJson(rows);
  }
  if (want("userData") || want("xp")) info["xp"] = login.xp.value_or(0);
  if (want("statistics")) info["statistics"] = PlayerHandlers::statisticsJson(login.statistics);
  return info;
}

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

Result<Json> AccountHandlers::accountTransferCode(ApiCall& call) {
  const std::string code = newTransferCode();
  const std::int64_t expires = call.nowMs + ctx_.settings.transferCodeLifetimeMs;
  if (Status st = ctx_.storage.putTransferCode(call.rowId, transferCodeHash(transferKey_, *normalizeTransferCode(code)),
                                           call.nowMs, expires);
      !st)
    return st.error();
  serverLog(LogLevel::Info, "transfer code made", {{"account", call.accountId}});
  return Json{{"code", code}, {"expiresMs", expires}};
}

std::optional<Error> AccountHandlers::claimTransferCode(const ApiCall& call, const std::string& typed,
                                            const std::string& customHash) {
  // Failures count per client address (guessing codes from one place) and per code (one code
  // tried from many places), with the login's throttle.
  const std::string addressKey = "addr:" + call.request.peer;
  auto bare = normalizeTransferCode(typed);
  const std::string hash = transferCodeHash(transferKey_, bare.value_or(typed));
  const std::string codeKey = "code:" + hash;
  if (std::int64_t wait = gate_.waitFor(codeKey, call.nowMs); wait > 0) {
    Error e = Error::of(ErrorCode::TooManyRequests, "Too many tries of this transfer code; try again later");
    e.details["retryAfterMs"].push_back(std::to_string(wait));
    return e;
  }
  auto refused = [&](Error e) {
    gate_.failed(addressKey, call.nowMs);
    gate_.failed(codeKey, call.nowMs);
    return e;
  };
  if (!bare) {
    Error e = Error::field("transferCode", "A transfer code is ten letters and digits, as the other device shows it");
    e.code = ErrorCode::TransferCodeRefused;
    return refused(e);
  }
  auto claim = ctx_.storage.claimTransferCode(hash, customHash, call.nowMs);
  if (!claim) return claim.error();
  switch (claim->outcome) {
    case TransferClaim::Moved:
      gate_.succeeded(codeKey);
      // This instance drops the moved account's sessions at once; others at their next look.
      gate_.dropSessions(call.nowMs);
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

Result<Json> AccountHandlers::accountExport(ApiCall& call) {
  auto records = ctx_.storage.playerRecords(call.rowId);
  if (!records) return records.error();
  return Json{{"accountId", call.accountId}, {"exportedMs", call.nowMs}, {"records", playerRecordsJson(*records)}};
}

Result<Json> AccountHandlers::accountDelete(ApiCall& call) {
  // Deleting cannot be undone: the request must say it means it.
  auto confirm = boolField(call.body, "confirm");
  if (!confirm) return confirm.error();
  if (!*confirm) return Error::field("confirm", "Deleting the account needs \"confirm\": true");
  auto removed = ctx_.storage.deletePlayer(call.rowId);
  if (!removed) return removed.error();
  // The boards follow at once; a rank store that cannot be reached now is filled again from
  // storage (which no longer holds the player) by its upkeep or a rebuild.
  if (Status st = ctx_.ranks->remove(call.rowId, removed->statistics); !st)
    serverLog(LogLevel::Warn, "rank store: a deleted player stays ranked until the next rebuild",
              {{"error", st.error().message}});
  gate_.dropSessions(call.nowMs);
  ctx_.profiles.forget(call.rowId, call.nowMs);
  Json counts = Json::object();
  for (const auto& t : removed->tables) counts[t.table] = t.rows.size();
  serverLog(LogLevel::Info, "account deleted", {{"account", call.accountId}, {"rows", std::to_string(removed->rowCount())}});
  // Counts only: the rows themselves are what account/export gave, and a long history would
  // make an answer too large for a client to take, after the deletion has happened.
  return Json{{"accountId", call.accountId}, {"removed", counts}};
}

}  // namespace srv
