// The game-backend service: one entry point that takes an operation name, a JSON body and a
// session ticket and answers an HTTP status and a JSON body. The HTTP server and the client's
// embedded transport both call handle(), so both speak exactly the same protocol.
//
// Success: {"data": {...}}. Failure: {"error": {"code", "name", "message", "details"}}.
// Every operation but "login" needs a valid, unexpired ticket. Thread-safe.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/AccountHandlers.h"
#include "server/AchievementHandlers.h"
#include "server/ApiCall.h"
#include "server/AuthGate.h"
#include "server/GameHandlers.h"
#include "server/LeaderboardHandlers.h"
#include "server/Metrics.h"
#include "server/PlayerHandlers.h"
#include "server/RankStore.h"
#include "server/ServiceContext.h"
#include "server/ServiceSettings.h"
#include "server/ShopHandlers.h"
#include "server/SocialHandlers.h"
#include "server/Storage.h"
#include "server/TitleHandlers.h"

namespace srv {

// Routes each operation of the table of operations (server/Operations.h) to the handler that
// owns it; the handlers share one ServiceContext.
class Api {
 public:
  // `storage` must outlive the Api. Ranks live in `ranks`, or in an in-process index when null.
  Api(Storage& storage, ServiceSettings settings, std::unique_ptr<RankStore> ranks = nullptr);
  ~Api();
  Api(const Api&) = delete;
  Api& operator=(const Api&) = delete;

  // Loads the configuration and builds the rank indexes. REQUIRES: called once before handle().
  Status start();
  ApiReply handle(const ApiRequest& request);
  const ServiceSettings& settings() const { return ctx_.settings; }
  bool knowsOperation(const std::string& op) const { return handlers_.count(op) > 0; }
  // The operations routed, by name (those of the table of operations).
  std::vector<std::string> routes() const;
  // Whether `op` only reads (and may be answered from caches); unknown operations read nothing.
  bool onlyReads(const std::string& op) const;
  // A storage round trip succeeds.
  Status ready();
  // A ban recorded since the last look (by any instance or the admin tool) makes this instance
  // check every session against storage again; the server runs it a few times a second.
  Status watchRevocations();
  // What limits the service now although it is ready ("" when nothing does), e.g. a low disk.
  std::string readyNote();
  // Deletes what has expired (sessions, old idempotency keys); the server runs it periodically.
  Status maintenance();
  // Storage counters and rank board sizes, for the metrics.
  Metrics::Snapshot metricsSnapshot();

 private:
  using Handler = std::function<Result<Json>(ApiCall&)>;
  // REQUIRES: `name` is in the table of operations.
  template <class Handlers>
  void route(std::string_view name, Result<Json> (Handlers::*handler)(ApiCall&), Handlers& handlers);

  ServiceContext ctx_;
  AuthGate gate_;
  GameHandlers games_;
  PlayerHandlers players_;
  TitleHandlers title_;
  SocialHandlers social_;
  LeaderboardHandlers boards_;
  ShopHandlers shop_;
  AchievementHandlers achievements_;
  AccountHandlers accounts_;
  std::map<std::string, Handler> handlers_;
};

}  // namespace srv
