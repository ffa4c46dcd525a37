#include "backend/client/BackendClient.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <random>
#include <vector>

#include "backend/client/Outbox.h"
#include "backend/client/RecordsJson.h"
#include "server/DisplayNameRule.h"
#include "runtime/Log.h"

namespace backend {
namespace {

bool isWrite(std::string_view op) {
  static constexpr std::string_view kWrites[] = {"currency/add",  "currency/subtract", "data/update",
                                                 "profile/display-name", "stats/update", "friends/add",
                                                 "friends/remove", "events/title",   "events/player"};
  return std::find(std::begin(kWrites), std::end(kWrites), op) != std::end(kWrites);
}
bool isCurrency(std::string_view op) { return op == "currency/add" || op == "currency/subtract"; }
// What the outbox keeps when the server cannot be reached.
bool isKept(std::string_view op) { return isCurrency(op) || op == "data/update"; }

// 128 random bits as 32 hex characters.
std::string newIdempotencyKey() {
  static thread_local std::random_device device;
  static const char* hex = "0123456789abcdef";
  std::string key;
  for (int i = 0; i < 4; ++i) {
    std::uint32_t word = device();
    for (int j = 0; j < 8; ++j, word >>= 4) key += hex[word & 0xF];
  }
  return key;
}

// The service's answer shape: {"data": {...}} on success, {"error": {...}} otherwise.
wire::Json serviceJson(const TransportReply& reply) {
  if (!reply.reached) return {};
  auto json = wire::Json::parse(reply.body, nullptr, false);
  if (!json.is_object()) return {};
  if (reply.status == 200 && json.contains("data") && json["data"].is_object()) return json;
  if (reply.status != 200 && json.contains("error") && json["error"].is_object()) return json;
  return {};
}

int errorCodeOf(const wire::Json& json) {
  if (!json.is_object() || !json.contains("error")) return 0;
  const auto& code = json["error"].value("code", wire::Json());
  return code.is_number_integer() ? code.get<int>() : 0;
}

// Worth sending again later: no answer, an answer that is not the service's (a captive
// portal), or the server saying it is busy or overloaded.
bool isTransient(const TransportReply& reply) {
  if (!reply.reached) return true;
  if (reply.status == 429 || reply.status == 502 || reply.status == 503 || reply.status == 504) return true;
  return serviceJson(reply).is_null();
}

bool isTicketRefused(const TransportReply& reply) {
  if (!reply.reached || reply.status != 401) return false;
  int code = errorCodeOf(serviceJson(reply));
  return code == static_cast<int>(BackendErrorCode::NotAuthenticated) ||
         code == static_cast<int>(BackendErrorCode::SessionExpired);
}

int clampedBalance(long long value) {
  return static_cast<int>(std::clamp<long long>(value, 0, std::numeric_limits<int>::max()));
}

}  // namespace

// One request on its way. `report` hands the outcome to the caller; it runs at most once.
struct BackendClient::Pending {
  std::string op;
  std::string body;
  std::uint64_t outboxId = 0;  // 0: not kept in the outbox
  bool replayed = false;       // sent again after a ticket renewal already
  std::string ticketUsed;
  TransportReply firstReply;  // the refusal that started a renewal
  std::function<void(const TransportReply&)> report;  // called with the session locked
};

// Everything the workers touch; every member is guarded by `mutex`. It is recursive because a
// transport may answer inside send(); state changes before each send() so that is safe.
struct BackendClient::Session : std::enable_shared_from_this<Session> {
  explicit Session(std::string outboxPath) : outbox(std::move(outboxPath)) {}

  std::recursive_mutex mutex;
  std::string titleId;
  std::string ticket;
  Transport* transport = nullptr;  // null once the client is gone
  std::optional<LoginWithCustomIdRequest> renewLogin;
  bool renewing = false;
  std::vector<std::shared_ptr<Pending>> renewWaiters;
  std::deque<std::shared_ptr<Pending>> lane;  // writes in order; the front may be in flight
  bool laneBusy = false;
  bool stalled = false;  // the front could not reach the server; waits for a sign of life
  Outbox outbox;
  bool restored = false;  // the outbox of an earlier run has joined the lane

  void send(const std::shared_ptr<Pending>& p) {
    if (!transport) return;
    p->ticketUsed = ticket;
    transport->send(TransportRequest{p->op, p->body, ticket},
                    [self = shared_from_this(), p](TransportReply reply) { self->handle(p, std::move(reply)); });
  }

  void handle(const std::shared_ptr<Pending>& p, TransportReply reply) {
    std::lock_guard lock(mutex);
    if (!transport) return;
    if (isTicketRefused(reply) && !p->replayed && renewLogin && p->op != "login") {
      p->replayed = true;
      if (!ticket.empty() && ticket != p->ticketUsed) {  // renewed while this one travelled
        send(p);
        return;
      }
      p->firstReply = std::move(reply);
      renewWaiters.push_back(p);
      if (!renewing) renew();
      return;
    }
    complete(p, reply);
  }

  void complete(const std::shared_ptr<Pending>& p, const TransportReply& reply) {
    const bool answered = !isTransient(reply);
    if (isWrite(p->op)) laneDone(p, reply);
    else reportOnce(*p, reply);
    if (answered && stalled) {  // the server answers again: send what waits
      stalled = false;
      pump();
    }
  }

  static void reportOnce(Pending& p, const TransportReply& reply) {
    if (!p.report) return;
    auto report = std::move(p.report);
    p.report = nullptr;
    report(reply);
  }

  void enqueueWrite(const std::shared_ptr<Pending>& p) {
    // The game retries a failed user-data write as it was; one kept copy delivers it.
    const auto& kept = outbox.entries();
    bool repeat = !kept.empty() && kept.back().op == p->op && kept.back().body == p->body;
    if (isKept(p->op) && !repeat) p->outboxId = outbox.add(p->op, p->body).value_or(0);
    lane.push_back(p);
    stalled = false;  // a new write is worth one more try of what waits
    pump();
  }

  void pump() {
    if (laneBusy || stalled || lane.empty() || !transport) return;
    laneBusy = true;
    send(lane.front());
  }

  void laneDone(const std::shared_ptr<Pending>& p, const TransportReply& reply) {
    if (lane.empty() || lane.front() != p) return;
    laneBusy = false;
    if (isTransient(reply) && p->outboxId) {
      // Kept for later. Writes behind it wait too, or fail now when nothing keeps them; each
      // caller hears that the server cannot be reached.
      stalled = true;
      std::deque<std::shared_ptr<Pending>> kept;
      for (auto& q : lane) {
        reportOnce(*q, reply);
        if (q->outboxId) kept.push_back(q);
      }
      lane.swap(kept);
      return;
    }
    lane.pop_front();
    if (p->outboxId) outbox.remove(p->outboxId);
    if (!p->report && !serviceJson(reply).contains("data"))
      rt::Log::error("An unsent " + p->op + " was refused by the server (HTTP " + std::to_string(reply.status) + ")");
    reportOnce(*p, reply);
    pump();
  }

  void renew() {
    renewing = true;
    auto body = wire::encode(*renewLogin).dump(-1, ' ', false, wire::Json::error_handler_t::replace);
    transport->send(TransportRequest{"login", std::move(body), ""},
                    [self = shared_from_this()](TransportReply reply) { self->renewed(std::move(reply)); });
  }

  void renewed(TransportReply reply) {
    std::lock_guard lock(mutex);
    if (!transport) return;
    renewing = false;
    auto waiters = std::move(renewWaiters);
    renewWaiters.clear();
    auto json = serviceJson(reply);
    if (json.contains("data")) {
      LoginResult result;
      wire::decode(json["data"], result);
      if (!result.sessionTicket.empty()) {
        ticket = result.sessionTicket;
        for (auto& w : waiters) send(w);
        return;
      }
    }
    rt::Log::info("Session renewal failed (HTTP " + std::to_string(reply.status) + ")");
    for (auto& w : waiters) complete(w, isTransient(reply) ? reply : w->firstReply);
  }

  // After a login: the writes an earlier run could not send go first, and the login's view of
  // the account shows them as if they had arrived already.
  void loggedIn(const LoginWithCustomIdRequest& request, LoginResult& result) {
    ticket = result.sessionTicket;
    renewLogin = request;
    renewLogin->infoRequestParameters = {};
    if (!restored) {
      restored = true;
      std::size_t at = laneBusy ? 1 : 0;
      for (auto& e : outbox.entries()) {
        bool queued = std::any_of(lane.begin(), lane.end(), [&](auto& q) { return q->outboxId == e.id; });
        if (queued) continue;
        auto p = std::make_shared<Pending>();
        p->op = e.op;
        p->body = e.body;
        p->outboxId = e.id;
        lane.insert(lane.begin() + static_cast<std::ptrdiff_t>(std::min(at++, lane.size())), p);
      }
    }
    auto& info = result.infoResultPayload;
    for (auto& e : outbox.entries()) {
      auto body = wire::Json::parse(e.body, nullptr, false);
      if (!body.is_object()) continue;
      if (isCurrency(e.op) && info.userVirtualCurrency) {
        auto code = body.value("currency", std::string());
        long long amount = body.value("amount", 0LL);
        auto it = info.userVirtualCurrency->find(code);
        if (it != info.userVirtualCurrency->end())
          it->second = clampedBalance(it->second + (e.op == "currency/add" ? amount : -amount));
      } else if (e.op == "data/update" && info.userData && body.contains("data") && body["data"].is_object()) {
        auto permission = body.value("permission", std::string()) == "Public" ? UserDataPermission::Public
                                                                              : UserDataPermission::Private;
        for (auto& [key, value] : body["data"].items())
          if (value.is_string()) (*info.userData)[key] = UserDataRecord{value.get<std::string>(), 0, permission};
      }
    }
    stalled = false;
    pump();
  }
};

BackendClient::BackendClient(std::unique_ptr<Transport> transport, rt::Dispatcher& dispatcher, std::string outboxPath)
    : transport_(std::move(transport)), dispatcher_(dispatcher),
      session_(std::make_shared<Session>(std::move(outboxPath))) {
  session_->transport = transport_.get();
}

// Destroying the transport stops its workers (or leaves blocked ones to end unheard), so no
// reply runs after this; what the outbox keeps stays in its file.
BackendClient::~BackendClient() {
  {
    std::lock_guard lock(session_->mutex);
    session_->transport = nullptr;
  }
  transport_.reset();
}

void BackendClient::setTitleId(std::string titleId) {
  std::lock_guard lock(session_->mutex);
  session_->titleId = std::move(titleId);
}

std::string BackendClient::titleId() const {
  std::lock_guard lock(session_->mutex);
  return session_->titleId;
}

bool BackendClient::isLoggedIn() const {
  std::lock_guard lock(session_->mutex);
  return !session_->ticket.empty();
}

std::size_t BackendClient::unsentWrites() const {
  std::lock_guard lock(session_->mutex);
  return session_->outbox.entries().size();
}

BackendError errorFromReply(const TransportReply& reply, const std::string& where) {
  BackendError e;
  if (!reply.reached) {
    e.error = BackendErrorCode::ServiceUnavailable;
    e.errorMessage = "Cannot reach the game server at " + where + ": " + reply.failure;
    return e;
  }
  e.httpCode = reply.status;
  auto body = serviceJson(reply);
  if (body.contains("error")) {
    const auto& err = body["error"];
    if (err.contains("code") && err["code"].is_number_integer()) e.error = static_cast<BackendErrorCode>(err["code"].get<int>());
    if (err.contains("message") && err["message"].is_string()) e.errorMessage = err["message"].get<std::string>();
    if (err.contains("details") && err["details"].is_object()) {
      for (auto& [field, list] : err["details"].items()) {
        if (!list.is_array()) continue;
        for (auto& m : list)
          if (m.is_string()) e.errorDetails[field].push_back(m.get<std::string>());
      }
    }
    // The game handles a busy or failing server as one it cannot reach.
    if (reply.status == 429 || reply.status >= 500) e.error = BackendErrorCode::ServiceUnavailable;
    return e;
  }
  e.error = reply.status == 413 ? BackendErrorCode::RequestTooLarge : BackendErrorCode::ServiceUnavailable;
  e.errorMessage = "Unexpected answer from the game server at " + where + " (HTTP " + std::to_string(reply.status) + ")";
  return e;
}

template <class Req, class Res>
void BackendClient::call(const char* op, const Req& request, OnSuccess<Res> onSuccess, OnError onError) {
  auto p = std::make_shared<Pending>();
  p->op = op;
  wire::Json body = wire::encode(request);
  if (isCurrency(op)) body["idempotencyKey"] = newIdempotencyKey();
  std::lock_guard lock(session_->mutex);
  std::optional<LoginWithCustomIdRequest> login;
  if constexpr (std::is_same_v<Req, LoginWithCustomIdRequest>) {
    login = request;
    if (login->titleId.empty()) body["titleId"] = login->titleId = session_->titleId;
  }
  p->body = body.dump(-1, ' ', false, wire::Json::error_handler_t::replace);
  rt::Dispatcher* dispatcher = &dispatcher_;
  dispatcher->expect();  // lets a headless run wait for the answer
  // Runs on a worker with the session locked; decoding happens there, the callback on the main thread.
  p->report = [dispatcher, session = session_.get(), where = transport_->describe(), login = std::move(login),
               onSuccess = std::move(onSuccess), onError = std::move(onError)](const TransportReply& reply) {
    auto json = serviceJson(reply);
    if (json.contains("data")) {
      Res result{};
      wire::decode(json["data"], result);
      if constexpr (std::is_same_v<Res, LoginResult>) session->loggedIn(*login, result);
      dispatcher->postExpected([onSuccess, result = std::move(result)] {
        if (onSuccess) onSuccess(result);
      });
      return;
    }
    BackendError error = errorFromReply(reply, where);
    dispatcher->postExpected([onError, error = std::move(error)] {
      if (onError) onError(error);
    });
  };
  if (isWrite(op)) session_->enqueueWrite(p);
  else session_->send(p);
}
void BackendClient::loginWithCustomId(const LoginWithCustomIdRequest& r, OnSuccess<LoginResult> s, OnError e) {
  call("login", r, std::move(s), std::move(e));
}
void BackendClient::addUserVirtualCurrency(const AddUserVirtualCurrencyRequest& r,
                                           OnSuccess<ModifyUserVirtualCurrencyResult> s, OnError e) {
  call("currency/add", r, std::move(s), std::move(e));
}
void BackendClient::subtractUserVirtualCurrency(const SubtractUserVirtualCurrencyRequest& r,
                                                OnSuccess<ModifyUserVirtualCurrencyResult> s, OnError e) {
  call("currency/subtract", r, std::move(s), std::move(e));
}
void BackendClient::updateUserData(const UpdateUserDataRequest& r, OnSuccess<UpdateUserDataResult> s, OnError e) {
  call("data/update", r, std::move(s), std::move(e));
}
void BackendClient::getUserData(const GetUserDataRequest& r, OnSuccess<GetUserDataResult> s, OnError e) {
  call("data/get", r, std::move(s), std::move(e));
}
void BackendClient::updateUserTitleDisplayName(const UpdateUserTitleDisplayNameRequest& r,
                                               OnSuccess<UpdateUserTitleDisplayNameResult> s, OnError e) {
  call("profile/display-name", r, std::move(s), std::move(e));
}
void BackendClient::updatePlayerStatistics(const UpdatePlayerStatisticsRequest& r,
                                           OnSuccess<UpdatePlayerStatisticsResult> s, OnError e) {
  call("stats/update", r, std::move(s), std::move(e));
}
void BackendClient::getPlayerStatistics(const GetPlayerStatisticsRequest& r, OnSuccess<GetPlayerStatisticsResult> s,
                                        OnError e) {
  call("stats/get", r, std::move(s), std::move(e));
}
void BackendClient::getLeaderboard(const GetLeaderboardRequest& r, OnSuccess<GetLeaderboardResult> s, OnError e) {
  call("leaderboard/top", r, std::move(s), std::move(e));
}
void BackendClient::getLeaderboardAroundPlayer(const GetLeaderboardAroundPlayerRequest& r,
                                               OnSuccess<GetLeaderboardResult> s, OnError e) {
  call("leaderboard/around", r, std::move(s), std::move(e));
}
void BackendClient::getFriendLeaderboardAroundPlayer(const GetFriendLeaderboardAroundPlayerRequest& r,
                                                     OnSuccess<GetLeaderboardResult> s, OnError e) {
  call("leaderboard/friends-around", r, std::move(s), std::move(e));
}
void BackendClient::addFriend(const AddFriendRequest& r, OnSuccess<FriendChangeResult> s, OnError e) {
  call("friends/add", r, std::move(s), std::move(e));
}
void BackendClient::removeFriend(const RemoveFriendRequest& r, OnSuccess<FriendChangeResult> s, OnError e) {
  call("friends/remove", r, std::move(s), std::move(e));
}
void BackendClient::getFriendsList(const GetFriendsListRequest& r, OnSuccess<GetFriendsListResult> s, OnError e) {
  call("friends/list", r, std::move(s), std::move(e));
}
void BackendClient::getTitleNews(const GetTitleNewsRequest& r, OnSuccess<GetTitleNewsResult> s, OnError e) {
  call("title/news", r, std::move(s), std::move(e));
}
void BackendClient::getTitleData(const GetTitleDataRequest& r, OnSuccess<GetTitleDataResult> s, OnError e) {
  call("title/data", r, std::move(s), std::move(e));
}
void BackendClient::writeTitleEvent(const WriteEventRequest& r, OnSuccess<WriteEventResult> s, OnError e) {
  call("events/title", r, std::move(s), std::move(e));
}
void BackendClient::writePlayerEvent(const WriteEventRequest& r, OnSuccess<WriteEventResult> s, OnError e) {
  call("events/player", r, std::move(s), std::move(e));
}

std::string BackendClient::displayNameProblem(std::string_view name) {
  return std::string(srv::displayNameFaultMessage(srv::displayNameFault(name)));
}

}  // namespace backend
