/*
 * Resolves the ticket on a call to its account and keeps the cache of checked sessions in step
 * with storage. The ticket is hashed, and the hash is looked up in the cache first and in storage
 * only on a miss. Ban and expiry are then judged before the call receives its ids, while
 * watchRevocations empties the same cache once the latest revocation changes.
 */
#include "server/AuthGate.h"

#include "server/ServerLog.h"
#include "server/Tickets.h"

namespace srv {

AuthGate::AuthGate(ServiceContext& context)
    : ctx_(context),
      throttle_(context.settings.throttle),
      sessions_(context.settings.sessionTrustMs, context.settings.sessionCacheSize) {}

Status AuthGate::authenticate(ApiCall& call) {
  const std::string& ticket = call.request.ticket;
  if (ticket.empty()) return Error::of(ErrorCode::NotAuthenticated, "A session ticket is required; log in first");
  if (!looksLikeTicket(ticket)) return Error::of(ErrorCode::NotAuthenticated, "The session ticket is not valid");
  std::string hash = sha256Hex(ticket);
  auto cached = sessions_.find(hash, call.nowMs);
  if (!cached) {
    auto session = ctx_.storage.session(hash);
    if (!session) return session.error();
    if (!session.value()) return Error::of(ErrorCode::NotAuthenticated, "The session ticket is not valid");
    cached = SessionCache::Entry{session.value()->rowId, session.value()->expiresMs, session.value()->banned, call.nowMs,
                                 session.value()->accountId};
    sessions_.put(hash, *cached);
  }
  // Cached entries pass through these two checks as well, because a session can run out while it
  // sits in the cache. A banned account with an expired ticket gets AccountBanned.
  if (cached->banned) return Error::of(ErrorCode::AccountBanned, "This account is banned");
  if (cached->expiresMs <= call.nowMs)
    return Error::of(ErrorCode::SessionExpired, "The session ticket has expired; log in again");
  call.rowId = cached->rowId;
  call.accountId = cached->accountId;
  return okStatus();
}

Status AuthGate::watchRevocations() {
  auto latest = ctx_.storage.latestRevocation();
  if (!latest) return latest.error();
  // The exchange stores the new number and returns the old one in a single step, so of several
  // threads seeing the same change only one clears the cache. The first look gets -1 back and
  // clears nothing.
  std::int64_t seen = revocationSeen_.exchange(*latest);
  if (seen >= 0 && *latest != seen) {
    sessions_.clear(ctx_.now());
    serverLog(LogLevel::Info, "sessions revoked; cached sessions dropped", {{"revocation", std::to_string(*latest)}});
  }
  return okStatus();
}

}  // namespace srv
