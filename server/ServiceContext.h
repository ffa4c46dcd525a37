// What the service's handlers share: the storage, the settings, the title's configuration, the
// rank store, the profile cache, the disk guard and the counts of refused requests for the
// metrics. Built and owned by Api, handed to each handler by reference. Thread-safe.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "server/DiskGuard.h"
#include "server/ProfileCache.h"
#include "server/RankStore.h"
#include "server/ServiceConfig.h"
#include "server/ServiceSettings.h"
#include "server/Storage.h"

namespace srv {

class ServiceContext {
 public:
  // `storage` must outlive this. Ranks live in `ranks`, or in an in-process index when null.
  ServiceContext(Storage& storage, ServiceSettings settings, std::unique_ptr<RankStore> ranks);
  ServiceContext(const ServiceContext&) = delete;
  ServiceContext& operator=(const ServiceContext&) = delete;

  // ms since epoch: the settings' clock, or the system clock.
  std::int64_t now() const;
  // The error to answer for what would grow storage while the disk is low (none when it is not).
  std::optional<Error> refuseGrowth(std::int64_t nowMs);
  // The account with this public identifier, or AccountNotFound.
  Result<AccountRow> accountOf(const std::string& accountId) { return profiles.byPublicId(accountId); }

  Storage& storage;
  const ServiceSettings settings;
  ServiceConfig config;
  std::unique_ptr<RankStore> ranks;
  ProfileCache profiles;
  DiskGuard disk;
  // Requests refused by a quota or the disk guard.
  std::atomic<std::int64_t> refusedAddressAccounts{0}, refusedNetworkAccounts{0}, refusedDataQuota{0},
      refusedDiskLow{0};
};

}  // namespace srv
