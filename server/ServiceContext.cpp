/*
 * Builds the parts the handlers share and gives them one clock and one answer for low disk space.
 * The configuration and the profile cache read the time through now(), so a clock set in the
 * settings drives them too.
 */
#include "server/ServiceContext.h"

#include <chrono>

#include "server/RankBoard.h"

namespace srv {

// The later members read the settings member, not st, which has been moved from by then.
ServiceContext::ServiceContext(Storage& s, ServiceSettings st, std::unique_ptr<RankStore> r)
    : storage(s),
      settings(std::move(st)),
      config(storage, [this] { return now(); }),
      ranks(r ? std::move(r) : std::make_unique<RankBoard>(storage, settings.rankRefreshMs)),
      profiles(storage, [this] { return now(); }, settings.accountTrustMs, settings.accountCacheSize),
      disk(settings.disk) {}

std::int64_t ServiceContext::now() const {
  if (settings.clock) return settings.clock();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::optional<Error> ServiceContext::refuseGrowth(std::int64_t nowMs) {
  if (!disk.low(nowMs)) return std::nullopt;
  Error e = Error::of(ErrorCode::DiskSpaceLow,
                      "The game server is low on disk space: nothing new is stored for now; try again later");
  e.details["retryAfterMs"].push_back("60000");
  return e;
}

}  // namespace srv
