// The profiles other players are shown with (leaderboard entries, friends): accounts by row id,
// not read again from storage within `trustMs` of the last read, except after this instance
// changed one. Also finds an account by its public identifier. Thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "server/Storage.h"
#include "server/TrustCache.h"
#include "server/Validation.h"

namespace srv {

class ProfileCache {
 public:
  // `storage` must outlive this; `now` answers ms since epoch.
  ProfileCache(Storage& storage, std::function<std::int64_t()> now, std::int64_t trustMs, std::size_t capacity)
      : storage_(storage), now_(std::move(now)), accounts_(trustMs, capacity) {}

  // The accounts of `rowIds` by row id (ids with no account are left out), from the cache where
  // it is trusted.
  Result<std::map<std::int64_t, AccountRow>> accountsById(const std::vector<std::int64_t>& rowIds);
  // The account changed or went: read again on its next use.
  void forget(std::int64_t rowId, std::int64_t nowMs) { accounts_.erase(rowId, nowMs); }
  // The account with this public identifier (never cached), or AccountNotFound.
  Result<AccountRow> byPublicId(const std::string& accountId);
  // The profile parts of `account` that `constraints` ask for ("showDisplayName", ...).
  static Json profileJson(const AccountRow& account, const Json& constraints);

 private:
  struct Cached {
    AccountRow account;
    std::int64_t readMs = 0;
  };
  Storage& storage_;
  std::function<std::int64_t()> now_;
  TrustCache<std::int64_t, Cached> accounts_;
};

}  // namespace srv
