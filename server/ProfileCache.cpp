/*
 * Answers lookups by row id from a time-limited cache and reads the misses from storage in one
 * call. Lookups by public identifier go straight to storage, and profileJson cuts an account down
 * to the fields asked for.
 */
#include "server/ProfileCache.h"

namespace srv {

Result<std::map<std::int64_t, AccountRow>> ProfileCache::accountsById(const std::vector<std::int64_t>& rowIds) {
  // Taken before storage is read, so an entry is not stamped later than its data.
  const std::int64_t t = now_();
  std::map<std::int64_t, AccountRow> byId;
  std::vector<std::int64_t> missing;
  for (auto id : rowIds) {
    if (auto hit = accounts_.find(id, t)) byId.emplace(id, std::move(hit->account));
    else missing.push_back(id);
  }
  if (missing.empty()) return byId;
  auto accounts = storage_.accountsByRowIds(missing);
  if (!accounts) return accounts.error();
  for (auto& a : *accounts) {
    // The cache gets its copy first, because the next line moves from `a`.
    accounts_.put(a.rowId, {a, t});
    byId.emplace(a.rowId, std::move(a));
  }
  return byId;
}

Result<AccountRow> ProfileCache::byPublicId(const std::string& accountId) {
  auto account = storage_.accountByPublicId(accountId);
  if (!account) return account.error();
  // A read that succeeds can still find no account.
  if (!account.value()) return Error::of(ErrorCode::AccountNotFound, "No account has this identifier");
  return *account.value();
}

Json ProfileCache::profileJson(const AccountRow& a, const Json& constraints) {
  auto show = [&](const char* name) { return flagSet(constraints, name); };
  Json p = Json::object();
  p.emplace("accountId", a.accountId);
  if (show("showDisplayName")) p["displayName"] = a.displayName;
  if (show("showAvatarUrl")) p["avatarUrl"] = a.avatarUrl;
  if (show("showLastLogin")) p["lastLoginMs"] = a.lastLoginMs;
  if (show("showCreated")) p["createdMs"] = a.createdMs;
  return p;
}

}  // namespace srv
