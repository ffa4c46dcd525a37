// Api: routing, ticket checks, configuration and login. The other operations live in
// ApiPlayer.cpp and ApiSocial.cpp.
#include "server/Api.h"

#include <chrono>
#include <stdexcept>

#include "server/Operations.h"
#include "server/RankBoard.h"
#include "server/ServerLog.h"
#include "server/TitleConfig.h"
#include "server/Tickets.h"
#include "server/TrustedProxies.h"

namespace srv {
namespace {

constexpr std::int64_t kConfigRefreshMs = 10'000;
// A name the configuration lacks reloads it (it may have been added since), but at most this
// often, so requests naming unknown statistics or currencies cannot force a read each time.
constexpr std::int64_t kMissReloadMs = 1'000;
// Deeper bodies are refused before parsing: nothing the API takes nests more than a few levels,
// and unbounded nesting would exhaust the stack of whatever walks the parsed value.
constexpr int kMaxJsonDepth = 32;
// At most this many currency keys are asked about at a login (the client asks at most 256).
constexpr std::size_t kMaxAskedCurrencyKeys = 256;

}  // namespace

std::string dumpJson(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

ApiReply errorReply(const Error& e) {
  Json details = Json::object();
  for (const auto& [field, messages] : e.details) details[field] = messages;
  Json body{{"error",
             {{"code", static_cast<int>(e.code)},
              {"name", std::string(errorCodeName(e.code))},
              {"message", e.message},
              {"details", details}}}};
  ApiReply reply;
  reply.status = httpStatusFor(e.code);
  reply.body = dumpJson(body);
  if (reply.status == 429 || reply.status == 503) {
    std::int64_t waitMs = 1000;
    if (auto it = e.details.find("retryAfterMs"); it != e.details.end() && !it->second.empty())
      waitMs = std::max<std::int64_t>(1, std::strtoll(it->second.front().c_str(), nullptr, 10));
    reply.retryAfterSeconds = static_cast<int>((waitMs + 999) / 1000);
  }
  return reply;
}

Api::Api(Storage& storage, ServiceSettings settings, std::unique_ptr<RankStore> ranks)
    : storage_(storage),
      settings_(std::move(settings)),
      throttle_(settings_.throttle),
      addressAccounts_(settings_.newAccountsPerAddress),
      networkAccounts_(settings_.newAccountsPerNetwork),
      disk_(settings_.disk),
      ranks_(ranks ? std::move(ranks) : std::make_unique<RankBoard>(storage, settings_.rankRefreshMs)),
      sessions_(settings_.sessionTrustMs, settings_.sessionCacheSize),
      accounts_(settings_.accountTrustMs, settings_.accountCacheSize) {
  handlers_ = {
      {"login", &Api::login},
      {"currency/add", &Api::addCurrency},
      {"currency/subtract", &Api::subtractCurrency},
      {"data/update", &Api::updateUserData},
      {"data/get", &Api::getUserData},
      {"profile/display-name", &Api::updateDisplayName},
      {"stats/update", &Api::updateStatistics},
      {"stats/get", &Api::getStatistics},
      {"leaderboard/top", &Api::leaderboardTop},
      {"leaderboard/around", &Api::leaderboardAround},
      {"leaderboard/friends-around", &Api::leaderboardFriendsAround},
      {"friends/add", &Api::addFriend},
      {"friends/remove", &Api::removeFriend},
      {"friends/list", &Api::listFriends},
      {"title/news", &Api::titleNews},
      {"title/data", &Api::titleData},
      {"events/title", &Api::writeTitleEvent},
      {"events/player", &Api::writePlayerEvent},
      {"game/start", &Api::gameStart},
      {"game/batch", &Api::gameBatch},
      {"game/daily", &Api::gameDaily},
      {"game/replay", &Api::gameReplay},
      {"shop/items", &Api::shopItems},
      {"shop/buy", &Api::shopBuy},
      {"game/stats", &Api::gameStats},
      {"account/transfer-code", &Api::accountTransferCode},
      {"account/export", &Api::accountExport},
      {"account/delete", &Api::accountDelete},
  };
  // The table and the routes name the same operations: an operation routed but not in the table
  // would have no rules, one in the table but not routed would be sent by the client in vain.
  for (const auto& [name, _] : handlers_)
    if (!findOperation(name)) throw std::logic_error("operation not in the table: " + name);
  if (handlers_.size() != operations().size()) throw std::logic_error("an operation of the table is not routed");
}

Api::~Api() = default;

bool Api::onlyReads(const std::string& op) const {
  const Operation* known = findOperation(op);
  return !known || known->onlyReads || !knowsOperation(op);
}

std::int64_t Api::now() const {
  if (settings_.clock) return settings_.clock();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

Status Api::ready() { return storage_.ping(); }

Status Api::watchRevocations() {
  auto latest = storage_.latestRevocation();
  if (!latest) return latest.error();
  std::int64_t seen = revocationSeen_.exchange(*latest);
  if (seen >= 0 && *latest != seen) {
    sessions_.clear(now());
    serverLog(LogLevel::Info, "sessions revoked; cached sessions dropped", {{"revocation", std::to_string(*latest)}});
  }
  return okStatus();
}

std::string Api::readyNote() {
  if (!disk_.low(now())) return "";
  return "disk space low (" + std::to_string(disk_.freeBytes() / (1024 * 1024)) +
         " MiB free): not taking new accounts or writes that grow storage";
}

std::optional<Error> Api::refuseGrowth(std::int64_t nowMs) {
  if (!disk_.low(nowMs)) return std::nullopt;
  Error e = Error::of(ErrorCode::DiskSpaceLow,
                      "The game server is low on disk space: nothing new is stored for now; try again later");
  e.details["retryAfterMs"].push_back("60000");
  return e;
}

Status Api::maintenance() {
  std::int64_t t = now();
  auto pruned = storage_.pruneExpired(t, t - settings_.idempotencyKeepMs);
  if (!pruned) {
    serverLog(LogLevel::Warn, "pruning expired records failed", {{"error", pruned.error().message}});
    return pruned.error();
  }
  if (*pruned > 0) serverLog(LogLevel::Info, "pruned expired records", {{"rows", std::to_string(*pruned)}});
  return okStatus();
}

Metrics::Snapshot Api::metricsSnapshot() {
  Metrics::Snapshot s;
  s.storage = storage_.counters();
  std::vector<std::string> statistics;
  {
    std::lock_guard lock(configMutex_);
    for (const auto& [name, _] : config_.statistics) statistics.push_back(name);
  }
  s.boards = ranks_->sizes(statistics);
  s.refusals = {{"new_accounts_per_address", refusedAddressAccounts_.load(std::memory_order_relaxed)},
                {"new_accounts_per_network", refusedNetworkAccounts_.load(std::memory_order_relaxed)},
                {"user_data_quota", refusedDataQuota_.load(std::memory_order_relaxed)},
                {"disk_space_low", refusedDiskLow_.load(std::memory_order_relaxed)}};
  s.diskFreeBytes = disk_.freeBytes();
  std::lock_guard lock(refusalsMutex_);
  s.gameRefusals.assign(refusals_.begin(), refusals_.end());
  return s;
}

Status Api::start() {
  if (Status st = reloadConfig(); !st) return st;
  std::string secret = settings_.gameSecret;
  if (secret.empty()) {
    // Made once and kept with the data, so every instance on this storage signs alike.
    auto stored = storage_.gameSecret(randomHex(32));
    if (!stored) return stored.error();
    secret = std::move(stored.value());
  }
  if (secret.size() < 32) return Error::of(ErrorCode::InvalidParams, "the game secret must be at least 32 bytes");
  transferKey_ = "transfer-codes:" + secret;
  signer_ = std::make_unique<GameSigner>(std::move(secret));
  return ranks_->start();
}

Status Api::reloadConfig() {
  auto stats = storage_.statisticDefs();
  if (!stats) return stats.error();
  auto currencies = storage_.currencyDefs();
  if (!currencies) return currencies.error();
  auto data = storage_.titleData({kAchievementsKey});
  if (!data) return data.error();
  std::vector<AchievementDef> achievements = builtInAchievements();
  if (auto it = data->find(kAchievementsKey); it != data->end()) {
    auto parsed = parseAchievements(Json::parse(it->second, nullptr, false));
    if (parsed) achievements = std::move(*parsed);
    else serverLog(LogLevel::Warn, "the title data's achievements do not read; the built-in ones apply",
                   {{"error", parsed.error().message}});
  }
  std::lock_guard lock(configMutex_);
  config_.statistics.clear();
  for (auto& s : *stats) config_.statistics[s.name] = s;
  config_.currencies.clear();
  for (auto& c : *currencies) config_.currencies[c.code] = c;
  config_.achievements = std::move(achievements);
  configLoadedMs_ = now();
  return okStatus();
}

template <class Def>
Result<std::optional<Def>> Api::configured(std::map<std::string, Def> Config::*table, const std::string& key) {
  {
    std::lock_guard lock(configMutex_);
    const auto& defs = config_.*table;
    auto it = defs.find(key);
    const auto age = now() - configLoadedMs_;
    if (it != defs.end() && age < kConfigRefreshMs) return std::optional<Def>(it->second);
    if (it == defs.end() && age < kMissReloadMs) return std::optional<Def>();
  }
  if (Status st = reloadConfig(); !st) return st.error();  // configured since start-up?
  std::lock_guard lock(configMutex_);
  const auto& defs = config_.*table;
  auto it = defs.find(key);
  return it == defs.end() ? std::optional<Def>() : std::optional<Def>(it->second);
}

Result<std::vector<AchievementDef>> Api::achievementDefs() {
  bool stale;
  {
    std::lock_guard lock(configMutex_);
    stale = now() - configLoadedMs_ >= kConfigRefreshMs;
  }
  if (stale)
    if (Status st = reloadConfig(); !st) return st.error();
  std::lock_guard lock(configMutex_);
  return config_.achievements;
}

Result<StatisticDef> Api::statistic(const std::string& name) {
  auto def = configured(&Config::statistics, name);
  if (!def) return def.error();
  if (*def) return **def;
  // Every day's daily boards exist without configuration; a game writes each player's once.
  if (isDailyStatistic(name)) return StatisticDef{name, Aggregation::Max};
  Error e = Error::of(ErrorCode::UnknownStatistic, "Unknown statistic: " + name);
  e.details["statistic"].push_back(e.message);
  return e;
}

Result<CurrencyDef> Api::currency(const std::string& code) {
  auto def = configured(&Config::currencies, code);
  if (!def) return def.error();
  if (*def) return **def;
  Error e = Error::of(ErrorCode::UnknownCurrency, "Unknown currency: " + code);
  e.details["currency"].push_back(e.message);
  return e;
}

ApiReply Api::handle(const ApiRequest& request) {
  try {
    auto it = handlers_.find(request.op);
    if (it == handlers_.end())
      return errorReply(Error::of(ErrorCode::UnknownOperation, "Unknown operation: " + request.op.substr(0, 64)));
    if (request.body.size() > settings_.maxBodyBytes)
      return errorReply(Error::of(ErrorCode::RequestTooLarge, "The request body is larger than " +
                                                                  std::to_string(settings_.maxBodyBytes) + " bytes"));
    Call call{request, Json::object(), 0, now(), {}};
    if (!request.body.empty()) {
      if (!nestingWithin(request.body, kMaxJsonDepth))
        return errorReply(Error::of(ErrorCode::InvalidParams, "The request body nests deeper than " +
                                                                  std::to_string(kMaxJsonDepth) + " levels"));
      call.body = Json::parse(request.body, nullptr, false);
      if (call.body.is_discarded() || !call.body.is_object())
        return errorReply(Error::of(ErrorCode::InvalidParams, "The request body must be a JSON object"));
    }
    const Operation& operation = *findOperation(request.op);  // every routed one is in the table
    if (operation.needsTicket) {
      if (Status st = authenticate(call); !st) return errorReply(st.error());
    }
    if (operation.grows) {
      if (auto refused = refuseGrowth(call.nowMs)) {
        refusedDiskLow_.fetch_add(1, std::memory_order_relaxed);
        return errorReply(*refused);
      }
    }
    Result<Json> result = (this->*(it->second))(call);
    if (!result && result.error().code == ErrorCode::UserDataQuotaExceeded)
      refusedDataQuota_.fetch_add(1, std::memory_order_relaxed);
    if (!result && result.error().code == ErrorCode::DiskSpaceLow && request.op != "login")
      refusedDiskLow_.fetch_add(1, std::memory_order_relaxed);
    ApiReply reply;
    if (result) {
      Json data = Json::object();
      data["data"] = std::move(result.value());  // moved, not copied: it can be a long list
      reply.body = dumpJson(data);
    }
    else reply = errorReply(result.error());
    reply.accountId = std::move(call.accountId);
    return reply;
  } catch (const std::exception& e) {
    serverLog(LogLevel::Error, "internal error", {{"op", request.op}, {"error", e.what()}});
    return errorReply(Error::of(ErrorCode::InternalError, "Internal error"));
  }
}

Status Api::authenticate(Call& call) {
  const std::string& ticket = call.request.ticket;
  if (ticket.empty()) return Error::of(ErrorCode::NotAuthenticated, "A session ticket is required; log in first");
  if (!looksLikeTicket(ticket)) return Error::of(ErrorCode::NotAuthenticated, "The session ticket is not valid");
  std::string hash = sha256Hex(ticket);
  auto cached = sessions_.find(hash, call.nowMs);
  if (!cached) {
    auto session = storage_.session(hash);
    if (!session) return session.error();
    if (!session.value()) return Error::of(ErrorCode::NotAuthenticated, "The session ticket is not valid");
    cached = SessionCache::Entry{session.value()->rowId, session.value()->expiresMs, session.value()->banned, call.nowMs,
                                 session.value()->accountId};
    sessions_.put(hash, *cached);
  }
  if (cached->banned) return Error::of(ErrorCode::AccountBanned, "This account is banned");
  if (cached->expiresMs <= call.nowMs)
    return Error::of(ErrorCode::SessionExpired, "The session ticket has expired; log in again");
  call.rowId = cached->rowId;
  call.accountId = cached->accountId;
  return okStatus();
}

Result<AccountRow> Api::accountOf(const std::string& accountId) {
  auto account = storage_.accountByPublicId(accountId);
  if (!account) return account.error();
  if (!account.value()) return Error::of(ErrorCode::AccountNotFound, "No account has this identifier");
  return *account.value();
}

Result<Json> Api::login(Call& call) {
  // Failures count per client address (guessing many identifiers from one place) and per
  // custom identifier (one identifier tried from many places).
  const std::string addressKey = "addr:" + call.request.peer;
  std::string idKey;
  auto throttled = [&](const std::string& key, const char* what) -> std::optional<Error> {
    std::int64_t wait = throttle_.waitFor(key, call.nowMs);
    if (wait <= 0) return std::nullopt;
    Error e = Error::of(ErrorCode::TooManyRequests, std::string("Too many failed logins ") + what + "; try again later");
    e.details["retryAfterMs"].push_back(std::to_string(wait));
    return e;
  };
  if (auto e = throttled(addressKey, "from this address")) return *e;
  auto refuse = [&](Error e) -> Result<Json> {
    throttle_.failure(addressKey, call.nowMs);
    if (!idKey.empty()) throttle_.failure(idKey, call.nowMs);
    return e;
  };
  auto title = optionalText(call.body, "titleId", 64, TextRule::Token);
  if (!title) return refuse(title.error());
  if (!settings_.titleId.empty() && *title != settings_.titleId)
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

  std::vector<CurrencyDef> starting;
  {
    bool stale;
    {
      std::lock_guard lock(configMutex_);
      stale = now() - configLoadedMs_ >= kConfigRefreshMs;
    }
    if (stale) {
      if (Status st = reloadConfig(); !st) return st.error();
    }
    std::lock_guard lock(configMutex_);
    for (auto& [_, c] : config_.currencies) starting.push_back(c);
  }
  // A new account costs a token of the client's address and of its network, and needs disk
  // space. Without them the login still finds an existing account; only a creation is refused.
  const std::string networkKey = networkOf(call.request.peer);
  std::optional<Error> noCreation;
  bool tokensTaken = false;
  if (*create) {
    if (auto low = refuseGrowth(call.nowMs)) {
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
                      call.nowMs + settings_.ticketLifetimeMs};
  row.wantBalances = flagSet(infoRequest, "virtualCurrency");
  row.wantUserData = flagSet(infoRequest, "userData");
  row.wantStatistics = flagSet(infoRequest, "statistics");
  row.wantTitleData = flagSet(infoRequest, "titleData");
  row.wantXp = row.wantUserData || flagSet(infoRequest, "xp");
  auto outcome = storage_.login(row, starting);
  const bool created = outcome && outcome.value() && outcome.value()->created;
  if (tokensTaken && !created) {
    addressAccounts_.refund(call.request.peer);
    networkAccounts_.refund(networkKey);
  }
  if (!outcome) return outcome.error();
  if (!outcome.value() && noCreation) {
    if (noCreation->code == ErrorCode::DiskSpaceLow) refusedDiskLow_.fetch_add(1, std::memory_order_relaxed);
    else if (noCreation->details.count("network")) refusedNetworkAccounts_.fetch_add(1, std::memory_order_relaxed);
    else refusedAddressAccounts_.fetch_add(1, std::memory_order_relaxed);
    noCreation->details.erase("network");
    return *noCreation;
  }
  if (!outcome.value())
    return refuse(Error::of(ErrorCode::AccountNotFound, "No account has this custom identifier"));
  const LoginRow& login = *outcome.value();
  if (login.account.banned)
    return refuse(Error::of(ErrorCode::AccountBanned, "This account is banned; contact the game's support"));
  throttle_.success(addressKey);
  throttle_.success(idKey);
  sessions_.put(row.ticketHash, {login.account.rowId, row.expiresMs, false, call.nowMs, login.account.accountId});
  call.accountId = login.account.accountId;
  Json answer{{"sessionTicket", ticket},
              {"accountId", login.account.accountId},
              {"newlyCreated", login.created},
              {"ticketExpiresMs", row.expiresMs},
              {"playerInfo", playerInfo(login, infoRequest)}};
  if (call.body.contains("currencyKeys")) {
    auto applied = askedKeys.empty() ? Result<std::vector<std::string>>(std::vector<std::string>{})
                                     : storage_.appliedCurrencyKeys(login.account.rowId, askedKeys);
    if (!applied) return applied.error();
    answer["appliedCurrencyKeys"] = *applied;
    answer["currencyKeyRetentionMs"] = settings_.idempotencyKeepMs;
  }
  return answer;
}

Json Api::profileJson(const AccountRow& a, const Json& constraints) {
  auto show = [&](const char* name) { return flagSet(constraints, name); };
  Json p = Json::object();
  p.emplace("accountId", a.accountId);
  if (show("showDisplayName")) p["displayName"] = a.displayName;
  if (show("showAvatarUrl")) p["avatarUrl"] = a.avatarUrl;
  if (show("showLastLogin")) p["lastLoginMs"] = a.lastLoginMs;
  if (show("showCreated")) p["createdMs"] = a.createdMs;
  return p;
}

Json Api::playerInfo(const LoginRow& login, const Json& req) {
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
  if (want("playerProfile")) info["playerProfile"] = profileJson(account, req.value("profileConstraints", Json::object()));
  if (want("virtualCurrency")) {
    Json vc = Json::object();
    {
      std::lock_guard lock(configMutex_);
      for (auto& [code, def] : config_.currencies) vc[code] = def.startingBalance;
    }
    for (auto& [code, balance] : login.balances) vc[code] = balance;
    info["virtualCurrency"] = vc;
  }
  if (want("titleData")) info["titleData"] = login.titleData;
  if (want("userData")) {
    // XP is the server's: the entry the game reads it from holds what verified games gave.
    auto rows = login.userData;
    if (login.xp) rows[kXpKey] = UserDataRow{std::to_string(*login.xp), login.account.lastLoginMs, true};
    else rows.erase(kXpKey);
    info["userData"] = userDataJson(rows);
  }
  if (want("userData") || want("xp")) info["xp"] = login.xp.value_or(0);
  if (want("statistics")) info["statistics"] = statisticsJson(login.statistics);
  return info;
}

}  // namespace srv
