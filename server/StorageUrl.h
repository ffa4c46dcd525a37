// Opens the storage a --db argument names: "sqlite:PATH" (or a bare path) or "postgres:CONNINFO",
// and the rank store a --ranks argument names: "" for the in-process index or
// redis://HOST:PORT[/DB][?upkeep-ms=N&lag-ms=N&replica=URL...] (how often the upkeep runs, how
// old a change must be before the upkeep re-sends it from storage, and read replicas of that
// Redis, each a redis:// or redis+unix:// address; see RedisRanks).
#pragma once

#include <memory>
#include <string>

#include "server/RankStore.h"
#include "server/RedisRanks.h"
#include "server/SqlStorage.h"

namespace srv {

// Opens and migrates the storage; on failure the error says why (without the connection string).
// `postgresConnections`: the PostgreSQL connection pool's size.
Result<std::unique_ptr<SqlStorage>> openStorage(const std::string& url, int postgresConnections = 16,
                                                StorageTimeouts timeouts = {});
// The rank store on `storage` (which must outlive it); with Redis, `storage` numbers its changes
// by arrival. Not started yet.
Result<std::unique_ptr<RankStore>> openRanks(const std::string& url, SqlStorage& storage, int refreshMs,
                                             RedisRanksSettings redis = {});

}  // namespace srv
