// Recently checked sessions, so that an authenticated request need not read its session row.
//
// Storage stays the truth: an entry is trusted for a while after it was read, then read again,
// so a ban or a removed session takes effect within that time on every instance. Expiry needs
// no read (the entry carries it).
#pragma once

#include <cstdint>
#include <string>

#include "server/TrustCache.h"

namespace srv {

struct SessionCacheEntry {
  std::int64_t rowId = 0;
  std::int64_t expiresMs = 0;
  bool banned = false;
  std::int64_t readMs = 0;  // when storage said so
  std::string accountId;    // the account's public identifier (for logs)
};

// Keyed by the ticket's hash.
class SessionCache : public TrustCache<std::string, SessionCacheEntry> {
 public:
  using Entry = SessionCacheEntry;
  using TrustCache::TrustCache;
};

}  // namespace srv
