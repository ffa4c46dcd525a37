// Api: the router. Each operation of the table of operations goes to its handler after the
// checks every request gets: size, JSON shape, the ticket (AuthGate) and the disk guard.
#include "server/Api.h"

#include <stdexcept>

#include "server/Operations.h"
#include "server/ServerLog.h"
#include "server/Tickets.h"

namespace srv {
namespace {

// Deeper bodies are refused before parsing: nothing the API takes nests more than a few levels,
// and unbounded nesting would exhaust the stack of whatever walks the parsed value.
constexpr int kMaxJsonDepth = 32;

}  // namespace

// Stores a call to the member function under the operation's name. The handler object is captured
// by reference, so it must live as long as the table; the ones passed in are members of this Api.
// A name missing from the table of operations throws, which stops construction rather than failing
// at the first request.
template <class Handlers>
void Api::route(std::string_view name, Result<Json> (Handlers::*handler)(ApiCall&), Handlers& handlers) {
  if (!findOperation(name)) throw std::logic_error("operation not in the table: " + std::string(name));
  handlers_[std::string(name)] = [handler, &handlers](ApiCall& call) { return (handlers.*handler)(call); };
}

// Members are constructed in the order the class declares them, not the order written here. ctx_
// must come before all that take it, games_ before players_, and gate_ before accounts_. The count
// check at the end also catches a name routed twice, since the second would replace the first and
// leave the map one short.
Api::Api(Storage& storage, ServiceSettings settings, std::unique_ptr<RankStore> ranks)
    : ctx_(storage, std::move(settings), std::move(ranks)),
      gate_(ctx_),
      games_(ctx_),
      players_(ctx_, games_),
      title_(ctx_),
      social_(ctx_),
      boards_(ctx_),
      shop_(ctx_),
      achievements_(ctx_),
      accounts_(ctx_, gate_) {
  route(op::kLogin, &AccountHandlers::login, accounts_);
  route(op::kCurrencyAdd, &PlayerHandlers::addCurrency, players_);
  route(op::kCurrencySubtract, &PlayerHandlers::subtractCurrency, players_);
  route(op::kDataUpdate, &PlayerHandlers::updateUserData, players_);
  route(op::kDataGet, &PlayerHandlers::getUserData, players_);
  route(op::kDisplayName, &PlayerHandlers::updateDisplayName, players_);
  route(op::kStatsUpdate, &PlayerHandlers::updateStatistics, players_);
  route(op::kStatsGet, &PlayerHandlers::getStatistics, players_);
  route(op::kLeaderboardTop, &LeaderboardHandlers::leaderboardTop, boards_);
  route(op::kLeaderboardAround, &LeaderboardHandlers::leaderboardAround, boards_);
  route(op::kLeaderboardFriendsAround, &LeaderboardHandlers::leaderboardFriendsAround, boards_);
  route(op::kFriendsAdd, &SocialHandlers::addFriend, social_);
  route(op::kFriendsRemove, &SocialHandlers::removeFriend, social_);
  route(op::kFriendsList, &SocialHandlers::listFriends, social_);
  route(op::kTitleNews, &TitleHandlers::titleNews, title_);
  route(op::kTitleData, &TitleHandlers::titleData, title_);
  route(op::kTitleEvent, &TitleHandlers::writeTitleEvent, title_);
  route(op::kPlayerEvent, &TitleHandlers::writePlayerEvent, title_);
  route(op::kGameStart, &GameHandlers::gameStart, games_);
  route(op::kGameBatch, &GameHandlers::gameBatch, games_);
  route(op::kGameDaily, &GameHandlers::gameDaily, games_);
  route(op::kGameReplay, &GameHandlers::gameReplay, games_);
  route(op::kShopItems, &ShopHandlers::shopItems, shop_);
  route(op::kShopBuy, &ShopHandlers::shopBuy, shop_);
  route(op::kGameStats, &AchievementHandlers::gameStats, achievements_);
  route(op::kTransferCode, &AccountHandlers::accountTransferCode, accounts_);
  route(op::kAccountExport, &AccountHandlers::accountExport, accounts_);
  route(op::kAccountDelete, &AccountHandlers::accountDelete, accounts_);
  // The table and the routes name the same operations: an operation routed but not in the table
  // would have no rules, one in the table but not routed would be sent by the client in vain.
  if (handlers_.size() != operations().size()) throw std::logic_error("an operation of the table is not routed");
}

Api::~Api() = default;

std::vector<std::string> Api::routes() const {
  std::vector<std::string> names;
  for (const auto& [name, _] : handlers_) names.push_back(name);
  return names;
}

// Unknown operations count as reading only: handle() refuses them before any handler runs, so they
// can't write anything.
bool Api::onlyReads(const std::string& op) const {
  const Operation* known = findOperation(op);
  return !known || known->onlyReads || !knowsOperation(op);
}

Status Api::ready() { return ctx_.storage.ping(); }

Status Api::watchRevocations() { return gate_.watchRevocations(); }

// Empty means there is nothing to report. The free space is rounded down to whole MiB, so
// 10'000'000 bytes show as 9.
std::string Api::readyNote() {
  if (!ctx_.disk.low(ctx_.now())) return "";
  return "disk space low (" + std::to_string(ctx_.disk.freeBytes() / (1024 * 1024)) +
         " MiB free): not taking new accounts or writes that grow storage";
}

// One reading of the clock serves both limits: the present for expiry, and the present less
// idempotencyKeepMs for the idempotency records. A failure is both logged and returned; a run that
// removes nothing logs nothing, so frequent calls don't fill the log.
Status Api::maintenance() {
  std::int64_t t = ctx_.now();
  auto pruned = ctx_.storage.pruneExpired(t, t - ctx_.settings.idempotencyKeepMs);
  if (!pruned) {
    serverLog(LogLevel::Warn, "pruning expired records failed", {{"error", pruned.error().message}});
    return pruned.error();
  }
  if (*pruned > 0) serverLog(LogLevel::Info, "pruned expired records", {{"rows", std::to_string(*pruned)}});
  return okStatus();
}

Metrics::Snapshot Api::metricsSnapshot() {
  Metrics::Snapshot s;
  s.storage = ctx_.storage.counters();
  s.boards = ctx_.ranks->sizes(ctx_.config.statisticNames());
  // Relaxed loads are enough because each counter stands alone and orders no other data. Requests
  // may be counted while these lines run, so the numbers need not belong to one exact moment.
  s.refusals = {{"new_accounts_per_address", ctx_.refusedAddressAccounts.load(std::memory_order_relaxed)},
                {"new_accounts_per_network", ctx_.refusedNetworkAccounts.load(std::memory_order_relaxed)},
                {"user_data_quota", ctx_.refusedDataQuota.load(std::memory_order_relaxed)},
                {"disk_space_low", ctx_.refusedDiskLow.load(std::memory_order_relaxed)}};
  s.diskFreeBytes = ctx_.disk.freeBytes();
  s.gameRefusals = games_.refusals();
  return s;
}

// Has to succeed before requests are handled, since it loads the configuration, gives the handlers
// their secret and starts the ranks. A secret in the settings takes precedence; storage is asked
// only when that one is empty.
Status Api::start() {
  if (Status st = ctx_.config.reload(); !st) return st;
  std::string secret = ctx_.settings.gameSecret;
  if (secret.empty()) {
    // Made once and kept with the data, so every instance on this storage signs alike.
    auto stored = ctx_.storage.gameSecret(randomHex(32));
    if (!stored) return stored.error();
    secret = std::move(stored.value());
  }
  if (secret.size() < 32) return Error::of(ErrorCode::InvalidParams, "the game secret must be at least 32 bytes");
  // Copied here first and moved into games_ afterwards; the other way round, accounts_ would get a
  // moved-from string.
  accounts_.setSecret(secret);
  games_.setSecret(std::move(secret));
  return ctx_.ranks->start();
}

// Runs the checks from cheap to costly, and each refusal returns at once. Exceptions are caught
// here: the log gets their text, while the client gets only a general message, so internal details
// don't leave the server.
ApiReply Api::handle(const ApiRequest& request) {
  try {
    auto it = handlers_.find(request.op);
    if (it == handlers_.end())
      return errorReply(Error::of(ErrorCode::UnknownOperation, "Unknown operation: " + request.op.substr(0, 64)));
    // Size comes first, then nesting, then parsing, so the parser meets only bodies within both
    // limits.
    if (request.body.size() > ctx_.settings.maxBodyBytes)
      return errorReply(Error::of(ErrorCode::RequestTooLarge, "The request body is larger than " +
                                                                  std::to_string(ctx_.settings.maxBodyBytes) + " bytes"));
    // The time is read once and kept in the call, so that the steps using it agree on it. An empty
    // body is left as an empty object, which lets operations without parameters be sent with none.
    ApiCall call{request, Json::object(), 0, ctx_.now(), {}};
    if (!request.body.empty()) {
      if (!nestingWithin(request.body, kMaxJsonDepth))
        return errorReply(Error::of(ErrorCode::InvalidParams, "The request body nests deeper than " +
                                                                  std::to_string(kMaxJsonDepth) + " levels"));
      // With exceptions turned off, a syntax error gives a discarded value instead of throwing;
      // otherwise it would reach the catch below and be answered as an internal error. Valid JSON
      // that isn't an object, such as [] or 5, is refused too.
      call.body = Json::parse(request.body, nullptr, false);
      if (call.body.is_discarded() || !call.body.is_object())
        return errorReply(Error::of(ErrorCode::InvalidParams, "The request body must be a JSON object"));
    }
    const Operation& operation = *findOperation(request.op);  // every routed one is in the table
    if (operation.needsTicket) {
      if (Status st = gate_.authenticate(call); !st) return errorReply(st.error());
    }
    // Comes after the ticket check, so a request with a bad ticket is refused for that and isn't
    // counted as a disk refusal. Operations that don't grow storage go on working when space is
    // low.
    if (operation.grows) {
      if (auto refused = ctx_.refuseGrowth(call.nowMs)) {
        ctx_.refusedDiskLow.fetch_add(1, std::memory_order_relaxed);
        return errorReply(*refused);
      }
    }
    Result<Json> result = it->second(call);
    // Counted here by error code, so the handlers need not do it themselves. A disk refusal by the
    // guard above has already returned, so it can't be counted a second time below.
    if (!result && result.error().code == ErrorCode::UserDataQuotaExceeded)
      ctx_.refusedDataQuota.fetch_add(1, std::memory_order_relaxed);
    if (!result && result.error().code == ErrorCode::DiskSpaceLow && request.op != "login")
      ctx_.refusedDiskLow.fetch_add(1, std::memory_order_relaxed);
    ApiReply reply;
    if (result) {
      Json data = Json::object();
      data["data"] = std::move(result.value());  // moved, not copied: it can be a long list
      reply.body = dumpJson(data);
    }
    else reply = errorReply(result.error());
    // Passed on for successes and for refusals by the handler alike; the early returns above leave
    // before this point.
    reply.accountId = std::move(call.accountId);
    return reply;
  } catch (const std::exception& e) {
    serverLog(LogLevel::Error, "internal error", {{"op", request.op}, {"error", e.what()}});
    return errorReply(Error::of(ErrorCode::InternalError, "Internal error"));
  }
}

}  // namespace srv
