// The service's gate: the session ticket every operation but login carries is checked here
// (against a cache of checked sessions, dropped whenever a ban or a transfer revokes sessions),
// and failed logins and transfer-code tries are throttled here, per key ("addr:<peer>",
// "id:<hash>", "code:<hash>"). Thread-safe.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "server/ApiCall.h"
#include "server/LoginThrottle.h"
#include "server/ServiceContext.h"
#include "server/SessionCache.h"

namespace srv {

class AuthGate {
 public:
  // `context` must outlive this.
  explicit AuthGate(ServiceContext& context);

  // Checks the call's ticket and fills in its caller (rowId, accountId); NotAuthenticated,
  // SessionExpired or AccountBanned otherwise.
  Status authenticate(ApiCall& call);
  // A ban recorded since the last look (by any instance or the admin tool) drops the cache of
  // checked sessions.
  Status watchRevocations();
  // A new session: trusted without a read of storage.
  void admit(const std::string& ticketHash, const SessionCache::Entry& session) { sessions_.put(ticketHash, session); }
  // Sessions ended here (a moved or deleted account): every session is checked again.
  void dropSessions(std::int64_t nowMs) { sessions_.clear(nowMs); }

  // The throttle of failed tries under `key`: how long to wait (0: may try), and a failure or
  // success to count.
  std::int64_t waitFor(const std::string& key, std::int64_t nowMs) { return throttle_.waitFor(key, nowMs); }
  void failed(const std::string& key, std::int64_t nowMs) { throttle_.failure(key, nowMs); }
  void succeeded(const std::string& key) { throttle_.success(key); }

 private:
  ServiceContext& ctx_;
  LoginThrottle throttle_;
  SessionCache sessions_;
  std::atomic<std::int64_t> revocationSeen_{-1};  // -1: not looked yet
};

}  // namespace srv
