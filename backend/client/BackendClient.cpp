#include "backend/client/BackendClient.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <random>
#include <vector>

#include "backend/client/AnswerBounds.h"
#include "backend/client/Outbox.h"
#include "backend/client/RecordsJson.h"
#include "server/DisplayNameRule.h"
#include "server/Operations.h"
#include "runtime/Log.h"

namespace backend {
namespace {

using Ms = std::int64_t;

// What the service's table of operations says of `op` (an unknown one: sent at once, not kept).
const srv::Operation& operation(std::string_view op) {
  static constexpr srv::Operation kUnknown{};
  const srv::Operation* known = srv::findOperation(op);
  return known ? *known : kUnknown;
}
bool isWrite(std::string_view op) { return operation(op).ordered; }
bool isCurrency(std::string_view op) { return op == srv::op::kCurrencyAdd || op == srv::op::kCurrencySubtract; }
bool isEvent(std::string_view op) { return op == srv::op::kTitleEvent || op == srv::op::kPlayerEvent; }

// Events are worth keeping, a few of them; an error report is not worth a retry storm.
constexpr std::size_t kMaxKeptEvents = 32;
// Kept writes older than the server remembers idempotency keys (less a margin for clocks that
// disagree) could pay twice: they are refused, not sent.
constexpr Ms kDefaultKeyRetentionMs = 7LL * 24 * 3600 * 1000;
constexpr Ms kRetentionMarginMs = 3600 * 1000;
// At most this many kept currency keys are asked about at a login.
constexpr std::size_t kMaxAskedKeys = 256;

Ms steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
Ms systemMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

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

// The service's answer shape: {"data": {...}} on success, {"error": {...}} otherwise. An answer
// past the shape limits is not the service's.
wire::Json serviceJson(const TransportReply& reply) {
  if (!reply.reached || !answerOutOfBounds(reply.body).empty()) return {};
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

bool isTicketRefused(const TransportReply& reply) {
  if (!reply.reached || reply.status != 401) return false;
  int code = errorCodeOf(serviceJson(reply));
  return code == static_cast<int>(BackendErrorCode::NotAuthenticated) ||
         code == static_cast<int>(BackendErrorCode::SessionExpired);
}

// What an answer means for a write.
enum class Verdict {
  Done,     // the server took it
  Refused,  // the service says the change itself is invalid: sending it again cannot help
  Again,    // no answer, a busy or failing server, a malformed success, someone else's answer
};

Verdict verdictOf(const TransportReply& reply) {
  auto json = serviceJson(reply);
  if (json.contains("data")) return Verdict::Done;
  if (json.contains("error") && reply.status >= 400 && reply.status < 500 && reply.status != 408 &&
      reply.status != 429 && reply.status != 401 &&
      errorCodeOf(json) != static_cast<int>(BackendErrorCode::AccountBanned))
    return Verdict::Refused;
  return Verdict::Again;
}

int clampedBalance(long long value) {
  return static_cast<int>(std::clamp<long long>(value, 0, std::numeric_limits<int>::max()));
}

// Writes on one chain reach the server in the order they were made; chains do not wait for each
// other. Coins share one chain, as do statistics (a game's submissions) and the display name; a
// user-data write chains with the writes of its keys.
std::string chainOf(const std::string& op, const wire::Json& body) {
  if (isCurrency(op)) return "coins";
  if (op == "data/update" && body.contains("data") && body["data"].is_object()) {
    std::string keys = "data";
    for (auto& [key, _] : body["data"].items()) keys += "\n" + key;
    return keys;
  }
  if (op == "friends/add" || op == "friends/remove") return "friend\n" + body.value("friendAccountId", std::string());
  if (isEvent(op)) return "events";
  return op;
}

}  // namespace

// One request on its way. `report` hands the outcome to the caller; it runs at most once.
struct BackendClient::Pending {
  std::string op;
  std::string body;
  wire::Json json;  // the body, parsed
  std::string chain;
  std::string account;         // the account it was made for ("" for one not kept)
  std::uint64_t outboxId = 0;  // 0: not kept in the outbox
  int attempts = 0;            // tries since it was made or last woken
  int maxAttempts = 1;
  Ms dueMs = 0;                // not tried again before (steady clock)
  bool parked = false;         // tries used up; waits for the server to answer again
  bool replayed = false;       // sent again after a ticket renewal already
  std::string ticketUsed;
  TransportReply firstReply;  // the refusal that started a renewal
  std::function<void(const TransportReply&)> report;  // called with the session locked
};

// Everything the workers and the timer touch; every member is guarded by `mutex`. It is
// recursive because a transport may answer inside send(); state changes before each send() so
// that is safe.
struct BackendClient::Session : std::enable_shared_from_this<Session> {
  explicit Session(std::string outboxPath) : outbox(std::move(outboxPath)) {}

  std::recursive_mutex mutex;
  std::condition_variable_any timerWake;
  std::optional<Ms> wakeAtMs;  // steady clock; when the lane has a write to try again
  bool stopping = false;
  std::string titleId;
  std::string ticket;
  std::string accountId;  // of the login that gave `ticket`
  Ms keyRetentionMs = kDefaultKeyRetentionMs;
  Transport* transport = nullptr;  // null once the client is gone
  rt::Dispatcher* dispatcher = nullptr;
  std::optional<LoginWithCustomIdRequest> renewLogin;
  bool renewing = false;
  std::vector<std::shared_ptr<Pending>> renewWaiters;
  std::deque<std::shared_ptr<Pending>> lane;  // writes in the order they were made
  std::shared_ptr<Pending> inFlight;          // the lane's write on its way, if any
  Ms probeAtMs = 0;                           // parked writes wait until then (steady clock)
  Outbox outbox;
  bool reachable = true;  // the device's network, as the game last said
  std::size_t notKept = 0;
  RetryPolicy policy;
  DeliveredSink delivered;
  WallClock wallClock = systemMs;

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
    if (!serviceJson(reply).is_null() && reply.status < 500 && reply.status != 429) serverAnswers();
    if (isWrite(p->op) && p == inFlight) laneDone(p, reply);
    else reportOnce(*p, reply);
  }

  static void reportOnce(Pending& p, const TransportReply& reply) {
    if (!p.report) return;
    auto report = std::move(p.report);
    p.report = nullptr;
    report(reply);
  }

  // The server answers again: what waits for a sign of life is tried now.
  void serverAnswers() {
    if (probeAtMs == 0) return;
    probeAtMs = 0;
    for (auto& q : lane)
      if (q->parked) q->dueMs = 0;
    pump();
  }

  // Whether `op` is kept, and a newer write it may be folded into.
  bool keeps(const Pending& p) const {
    if (!operation(p.op).keptOffline) return false;
    if (!isEvent(p.op)) return true;
    if (p.json.value("eventName", std::string()) == "GameError") return false;
    auto kept = std::count_if(outbox.entries().begin(), outbox.entries().end(), [](auto& e) { return isEvent(e.op); });
    return static_cast<std::size_t>(kept) < kMaxKeptEvents;
  }

  // A parked write of the same account and chain that `p` can replace or add to, so a long
  // outage does not fill the outbox: the latest value of a user-data key, the sum of coin
  // changes no server has seen (the older one's key stays).
  std::shared_ptr<Pending> foldInto(const Pending& p) {
    if (p.op != "data/update" && !isCurrency(p.op)) return nullptr;
    for (auto it = lane.rbegin(); it != lane.rend(); ++it) {
      auto& q = *it;
      if (q->account != p.account || q->chain != p.chain) continue;
      if (!q->parked || q == inFlight || !q->outboxId || q->op != p.op) return nullptr;
      if (p.op == "data/update") {
        return q->json.value("permission", std::string()) == p.json.value("permission", std::string()) ? q : nullptr;
      }
      const auto* e = outbox.find(q->outboxId);
      auto field = [](const wire::Json& j, const char* name) { return j.contains(name) ? j[name].dump() : std::string(); };
      bool same = field(q->json, "currency") == field(p.json, "currency") && field(q->json, "reason") == field(p.json, "reason");
      return e && !e->maybeSent && same ? q : nullptr;
    }
    return nullptr;
  }

  void enqueueWrite(const std::shared_ptr<Pending>& p) {
    const bool kept = keeps(*p);
    p->account = accountId.empty() ? outbox.lastAccount() : accountId;
    p->maxAttempts = p->op == "data/update" ? policy.userDataAttempts : policy.otherAttempts;
    if (isEvent(p->op) && !kept) p->maxAttempts = 1;
    if (kept) {
      if (auto q = foldInto(*p)) {
        if (isCurrency(p->op)) {
          wire::Json merged = q->json;
          merged["amount"] = q->json.value("amount", 0LL) + p->json.value("amount", 0LL);
          p->json = std::move(merged);
          p->body = p->json.dump(-1, ' ', false, wire::Json::error_handler_t::replace);
        }
        outbox.update(q->outboxId, p->body);
        p->outboxId = q->outboxId;
        lane.erase(std::find(lane.begin(), lane.end(), q));
      } else if (auto id = outbox.add(p->op, p->body, p->account, wallClock())) {
        p->outboxId = *id;
      } else {
        rt::Log::error("Unsent writes list is full: " + p->op + " is sent once, and lost if that fails");
        ++notKept;
      }
      if (p->outboxId && ticket.empty()) park(*p, unreached("not logged in; the write waits for the next login"));
    }
    lane.push_back(p);
    pump();
  }

  // The caller hears once that the server cannot be reached (with the last reply); the write waits.
  void park(Pending& p, const TransportReply& reply) {
    p.parked = true;
    p.attempts = 0;
    reportOnce(p, reply);
  }
  static TransportReply unreached(const std::string& why) {
    TransportReply none;
    none.failure = why;
    return none;
  }

  // The writes behind a parked one on its chain wait with it; their callers hear so now. A
  // newer value of the same user-data key replaces the parked one's.
  void parkChain(const std::shared_ptr<Pending>& head, const TransportReply& why) {
    std::vector<std::shared_ptr<Pending>> folded;
    for (auto& q : lane) {
      if (q == head || q == inFlight || q->account != head->account || q->chain != head->chain) continue;
      if (!q->outboxId) continue;
      if (q->op == "data/update" && head->op == "data/update" &&
          q->json.value("permission", std::string()) == head->json.value("permission", std::string())) {
        head->body = q->body;
        head->json = q->json;
        outbox.update(head->outboxId, head->body);
        outbox.remove(q->outboxId);
        folded.push_back(q);
      }
      if (!q->parked) park(*q, why);
    }
    for (auto& q : folded) lane.erase(std::find(lane.begin(), lane.end(), q));
  }

  bool expired(const Pending& p) const {
    const auto* e = outbox.find(p.outboxId);
    return e && e->madeMs > 0 && wallClock() - e->madeMs > keyRetentionMs - kRetentionMarginMs;
  }

  void drop(const std::shared_ptr<Pending>& p) {
    lane.erase(std::remove(lane.begin(), lane.end(), p), lane.end());
    if (p->outboxId) outbox.remove(p->outboxId);
  }

  void pump() {
    if (!transport || inFlight) return;
    const Ms now = steadyMs();
    std::optional<Ms> next;
    std::vector<std::string> blocked;  // chains with an earlier write still waiting
    std::vector<std::shared_ptr<Pending>> old;
    std::shared_ptr<Pending> chosen;
    for (auto& p : lane) {
      if (p->outboxId && p->account != accountId) continue;  // another account's: waits for its login
      const std::string chain = p->account + "\n" + p->chain;
      if (std::find(blocked.begin(), blocked.end(), chain) != blocked.end()) continue;
      blocked.push_back(chain);
      if (p->outboxId && expired(*p)) {
        old.push_back(p);
        blocked.pop_back();
        continue;
      }
      if (p->outboxId && ticket.empty()) continue;
      Ms due = std::max(p->dueMs, p->parked ? probeAtMs : Ms{0});
      if (due > now) {
        next = next ? std::min(*next, due) : due;
        continue;
      }
      chosen = p;
      break;
    }
    for (auto& p : old) {
      rt::Log::error("An unsent " + p->op + " is older than the server keeps its keys; it is not sent again");
      TransportReply none;
      none.failure = "too old to send again";
      reportOnce(*p, none);
      drop(p);
    }
    wakeAtMs = next;
    timerWake.notify_all();
    if (!chosen) return;
    inFlight = chosen;
    send(chosen);
  }

  void laneDone(const std::shared_ptr<Pending>& p, const TransportReply& reply) {
    inFlight = nullptr;
    const Verdict verdict = verdictOf(reply);
    if (verdict == Verdict::Again) {
      // Only a refused connection proves the server never saw it.
      if (p->outboxId && (reply.reached || !reply.connectFailed)) outbox.markMaybeSent(p->outboxId);
      // Offline, trying again is pointless: kept writes wait for the network and the server.
      if (++p->attempts < p->maxAttempts && !p->parked && reachable) {
        p->dueMs = steadyMs() + backoff(p->attempts);
      } else if (p->outboxId) {
        if (!p->parked) park(*p, reply);
        parkChain(p, reply);
        probeAtMs = steadyMs() + policy.probeMs;
      } else {
        drop(p);
        reportOnce(*p, reply);
      }
      pump();
      return;
    }
    drop(p);
    if (p->report) {
      reportOnce(*p, reply);
    } else {
      if (verdict == Verdict::Refused)
        rt::Log::error("An unsent " + p->op + " was refused by the server (HTTP " + std::to_string(reply.status) + ")");
      tellDelivered(*p, reply, verdict == Verdict::Done);
    }
    pump();
  }

  Ms backoff(int attempt) const {
    static thread_local std::minstd_rand jitter(std::random_device{}());
    Ms base = policy.backoffMs;
    for (int i = 1; i < attempt && base < policy.maxBackoffMs; ++i) base *= 2;
    base = std::min<Ms>(base, policy.maxBackoffMs);
    // Between half and all of it, so many devices that failed together do not retry together.
    return base / 2 + static_cast<Ms>(jitter() % static_cast<unsigned>(base / 2 + 1));
  }

  void tellDelivered(const Pending& p, const TransportReply& reply, bool accepted) {
    if (accepted) rt::Log::info("An unsent " + p.op + " reached the server");
    if (!delivered || !dispatcher) return;
    auto json = serviceJson(reply);
    DeliveredWrite w{p.op, p.body, accepted,
                     json.is_object() ? json[accepted ? "data" : "error"].dump() : std::string()};
    dispatcher->post([sink = delivered, w = std::move(w)] { sink(w); });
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
    for (auto& w : waiters) complete(w, verdictOf(reply) == Verdict::Again ? reply : w->firstReply);
  }

  // The kept currency keys a login asks the server about.
  wire::Json askedKeys() const {
    wire::Json keys = wire::Json::array();
    for (auto& e : outbox.entries()) {
      if (!isCurrency(e.op) || (!e.account.empty() && e.account != outbox.lastAccount())) continue;
      if (keys.size() >= kMaxAskedKeys) break;
      auto body = wire::Json::parse(e.body, nullptr, false);
      if (body.is_object() && body.contains("idempotencyKey") && body["idempotencyKey"].is_string())
        keys.push_back(body["idempotencyKey"]);
    }
    return keys;
  }

  // After a login: the account's kept writes join the lane; the login's view of the account
  // shows those the server has not seen yet as if they had arrived; those it has are done.
  // The account is deleted: its session and the writes kept for it are gone with it.
  void forgetAccount() {
    std::vector<std::uint64_t> kept;
    for (const auto& e : outbox.entries())
      if (e.account == accountId || e.account.empty()) kept.push_back(e.id);
    for (auto id : kept) outbox.remove(id);
    outbox.setLastAccount("");
    ticket.clear();
    accountId.clear();
    renewLogin.reset();
  }

  void loggedIn(const LoginWithCustomIdRequest& request, LoginResult& result, const wire::Json& data) {
    ticket = result.sessionTicket;
    accountId = result.accountId;
    renewLogin = request;
    renewLogin->infoRequestParameters = {};
    renewLogin->transferCode.clear();  // spent: the account answers to this device now
    // A renewal finds the account or fails: it never makes a new one in place of an account
    // that moved to another device or was deleted.
    renewLogin->createAccount = false;
    if (data.contains("currencyKeyRetentionMs") && data["currencyKeyRetentionMs"].is_number_integer())
      keyRetentionMs = data["currencyKeyRetentionMs"].get<Ms>();
    std::vector<std::string> applied;
    if (data.contains("appliedCurrencyKeys") && data["appliedCurrencyKeys"].is_array())
      for (auto& k : data["appliedCurrencyKeys"])
        if (k.is_string()) applied.push_back(k.get<std::string>());

    const std::string previous = outbox.lastAccount();
    if (previous.empty() || previous == accountId) outbox.adopt(accountId);
    outbox.setLastAccount(accountId);
    std::size_t others = 0;
    std::string otherAccount;
    for (auto& e : outbox.entries())
      if (!e.account.empty() && e.account != accountId) {
        ++others;
        otherAccount = e.account;
      }
    if (others > 0)
      rt::Log::info(std::to_string(others) + " unsent writes belong to account " + otherAccount +
                    ", not to the account logged in (" + accountId + "); they wait for a login of theirs");

    auto& info = result.infoResultPayload;
    std::vector<std::uint64_t> done;
    for (auto& e : outbox.entries()) {
      if (e.account != accountId) continue;
      auto body = wire::Json::parse(e.body, nullptr, false);
      if (!body.is_object()) continue;
      if (isCurrency(e.op)) {
        auto key = body.value("idempotencyKey", std::string());
        if (std::find(applied.begin(), applied.end(), key) != applied.end()) {
          done.push_back(e.id);  // the server has it; its answer was lost
          continue;
        }
        if (!info.userVirtualCurrency) continue;
        auto it = info.userVirtualCurrency->find(body.value("currency", std::string()));
        long long amount = body.value("amount", 0LL);
        if (it != info.userVirtualCurrency->end())
          it->second = clampedBalance(it->second + (e.op == "currency/add" ? amount : -amount));
      } else if (e.op == "data/update" && info.userData && body.contains("data") && body["data"].is_object()) {
        auto permission = body.value("permission", std::string()) == "Public" ? UserDataPermission::Public
                                                                              : UserDataPermission::Private;
        for (auto& [key, value] : body["data"].items())
          if (value.is_string()) (*info.userData)[key] = UserDataRecord{value.get<std::string>(), 0, permission};
      }
    }
    for (auto id : done) {
      auto it = std::find_if(lane.begin(), lane.end(), [&](auto& q) { return q->outboxId == id; });
      if (it != lane.end()) {
        if (*it == inFlight) continue;  // its answer will come
        lane.erase(it);
      }
      outbox.remove(id);
    }
    for (auto& e : outbox.entries()) {
      if (e.account != accountId) continue;
      bool queued = std::any_of(lane.begin(), lane.end(), [&](auto& q) { return q->outboxId == e.id; });
      if (queued) continue;
      auto p = std::make_shared<Pending>();
      p->op = e.op;
      p->body = e.body;
      p->json = wire::Json::parse(e.body, nullptr, false);
      p->chain = chainOf(p->op, p->json);
      p->account = e.account;
      p->outboxId = e.id;
      p->maxAttempts = p->op == "data/update" ? policy.userDataAttempts : policy.otherAttempts;
      p->parked = true;  // its caller (of an earlier run) heard already
      // Kept writes of earlier runs go before this run's writes of the same chain.
      auto at = std::find_if(lane.begin(), lane.end(), [&](auto& q) { return q != inFlight && !q->outboxId; });
      auto firstNew = std::find_if(lane.begin(), lane.end(), [&](auto& q) {
        const auto* k = outbox.find(q->outboxId);
        return q != inFlight && k && k->id > e.id;
      });
      lane.insert(std::min(at, firstNew), p);
    }
    probeAtMs = 0;
    for (auto& q : lane)
      if (q->parked) q->dueMs = 0;
    pump();
  }

  void timerLoop() {
    std::unique_lock lock(mutex);
    while (!stopping) {
      if (wakeAtMs) {
        auto wait = std::chrono::milliseconds(std::max<Ms>(*wakeAtMs - steadyMs(), 0));
        timerWake.wait_for(lock, wait);
      } else {
        timerWake.wait(lock);
      }
      if (stopping) break;
      if (wakeAtMs && *wakeAtMs <= steadyMs()) pump();
    }
  }
};

BackendClient::BackendClient(std::unique_ptr<Transport> transport, rt::Dispatcher& dispatcher, std::string outboxPath)
    : transport_(std::move(transport)), dispatcher_(dispatcher),
      session_(std::make_shared<Session>(std::move(outboxPath))) {
  session_->transport = transport_.get();
  session_->dispatcher = &dispatcher_;
  timer_ = std::thread([session = session_] { session->timerLoop(); });
}

// Destroying the transport stops its workers (or leaves blocked ones to end unheard), so no
// reply runs after this; what the outbox keeps stays in its file.
BackendClient::~BackendClient() {
  {
    std::lock_guard lock(session_->mutex);
    session_->transport = nullptr;
    session_->stopping = true;
  }
  session_->timerWake.notify_all();
  timer_.join();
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

std::size_t BackendClient::writesNotKept() const {
  std::lock_guard lock(session_->mutex);
  return session_->notKept;
}

std::vector<std::string> BackendClient::keptWrites(const std::string& op) const {
  std::lock_guard lock(session_->mutex);
  const std::string& account = session_->accountId.empty() ? session_->outbox.lastAccount() : session_->accountId;
  std::vector<std::string> bodies;
  for (auto& e : session_->outbox.entries())
    if (e.op == op && (e.account == account || e.account.empty())) bodies.push_back(e.body);
  return bodies;
}

void BackendClient::setRetryPolicy(const RetryPolicy& policy) {
  std::lock_guard lock(session_->mutex);
  session_->policy = policy;
}

void BackendClient::setDeliveredSink(DeliveredSink sink) {
  std::lock_guard lock(session_->mutex);
  session_->delivered = std::move(sink);
}

void BackendClient::setReachable(bool reachable) {
  std::lock_guard lock(session_->mutex);
  if (reachable == session_->reachable) return;
  session_->reachable = reachable;
  if (reachable) {
    session_->probeAtMs = 1;  // anything but 0, so serverAnswers() wakes what is parked
    session_->serverAnswers();
  }
}

void BackendClient::setWallClock(WallClock clock) {
  std::lock_guard lock(session_->mutex);
  session_->wallClock = clock ? std::move(clock) : WallClock(systemMs);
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
  if (auto why = answerOutOfBounds(reply.body); !why.empty()) e.errorMessage += ": " + why;
  return e;
}

template <class Req, class Res>
void BackendClient::call(const char* op, const Req& request, OnSuccess<Res> onSuccess, OnError onError) {
  auto p = std::make_shared<Pending>();
  p->op = op;
  wire::Json body = wire::encode(request);
  if (operation(op).idempotencyKey) body["idempotencyKey"] = newIdempotencyKey();
  std::lock_guard lock(session_->mutex);
  std::optional<LoginWithCustomIdRequest> login;
  if constexpr (std::is_same_v<Req, LoginWithCustomIdRequest>) {
    login = request;
    if (login->titleId.empty()) body["titleId"] = login->titleId = session_->titleId;
    if (auto keys = session_->askedKeys(); !keys.empty()) body["currencyKeys"] = std::move(keys);
  }
  p->body = body.dump(-1, ' ', false, wire::Json::error_handler_t::replace);
  p->json = std::move(body);
  p->chain = chainOf(p->op, p->json);
  int asked = -1;  // the rows a leaderboard request asks for
  if constexpr (requires { request.maxResultsCount; }) asked = std::max(0, static_cast<int>(request.maxResultsCount));
  rt::Dispatcher* dispatcher = &dispatcher_;
  dispatcher->expect();  // lets a headless run wait for the answer
  // Runs on a worker with the session locked; decoding happens there, the callback on the main thread.
  p->report = [dispatcher, asked, session = session_.get(), where = transport_->describe(), login = std::move(login),
               onSuccess = std::move(onSuccess), onError = std::move(onError)](const TransportReply& reply) {
    (void)asked;
    auto json = serviceJson(reply);
    if (json.contains("data")) {
      Res result{};
      wire::decode(json["data"], result);
      if constexpr (std::is_same_v<Res, GetLeaderboardResult>) {
        // No more rows than were asked for, whatever the answer holds.
        if (asked >= 0 && result.leaderboard.size() > static_cast<std::size_t>(asked))
          result.leaderboard.resize(static_cast<std::size_t>(asked));
      }
      bool whole = true;
      if constexpr (std::is_same_v<Res, LoginResult>) {
        whole = !result.sessionTicket.empty() && !result.accountId.empty();
        if (whole) session->loggedIn(*login, result, json["data"]);
      }
      if constexpr (std::is_same_v<Res, DeleteAccountResult>) session->forgetAccount();
      if (whole) {
        dispatcher->postExpected([onSuccess, result = std::move(result)] {
          if (onSuccess) onSuccess(result);
        });
        return;
      }
    }
    BackendError error = errorFromReply(reply, where);
    if (json.contains("data")) {
      error.error = BackendErrorCode::ServiceUnavailable;
      error.errorMessage = "The game server at " + where + " answered a login without a session";
    }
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
void BackendClient::startGame(const StartGameRequest& r, OnSuccess<StartGameResult> s, OnError e) {
  call("game/start", r, std::move(s), std::move(e));
}
void BackendClient::getGameBatch(const GetGameBatchRequest& r, OnSuccess<GetGameBatchResult> s, OnError e) {
  call("game/batch", r, std::move(s), std::move(e));
}
void BackendClient::getDailyGame(const GetDailyGameRequest& r, OnSuccess<GetDailyGameResult> s, OnError e) {
  call("game/daily", r, std::move(s), std::move(e));
}
void BackendClient::getGameReplay(const GetGameReplayRequest& r, OnSuccess<GetGameReplayResult> s, OnError e) {
  call("game/replay", r, std::move(s), std::move(e));
}
void BackendClient::getPlayStats(const GetPlayStatsRequest& r, OnSuccess<GetPlayStatsResult> s, OnError e) {
  call("game/stats", r, std::move(s), std::move(e));
}

std::string BackendClient::newRequestKey() { return newIdempotencyKey(); }

void BackendClient::getShopItems(const GetShopItemsRequest& r, OnSuccess<ShopResult> s, OnError e) {
  call("shop/items", r, std::move(s), std::move(e));
}
void BackendClient::buyShopItem(const BuyShopItemRequest& r, OnSuccess<ShopResult> s, OnError e) {
  call("shop/buy", r, std::move(s), std::move(e));
}
void BackendClient::getTransferCode(const GetTransferCodeRequest& r, OnSuccess<GetTransferCodeResult> s, OnError e) {
  call("account/transfer-code", r, std::move(s), std::move(e));
}
void BackendClient::exportAccount(const ExportAccountRequest& r, OnSuccess<ExportAccountResult> s, OnError e) {
  call("account/export", r, std::move(s), std::move(e));
}
void BackendClient::deleteAccount(const DeleteAccountRequest& r, OnSuccess<DeleteAccountResult> s, OnError e) {
  call("account/delete", r, std::move(s), std::move(e));
}

std::string BackendClient::displayNameProblem(std::string_view name) {
  return std::string(srv::displayNameFaultMessage(srv::displayNameFault(name)));
}

}  // namespace backend
