/*
 * Turns address strings into a storage backend and a rank store on top of it. openStorage picks
 * the backend by prefix and hands it over only once open() has succeeded. openRanks builds the
 * in-process board for an empty address; otherwise it folds the settings after the '?' into the
 * given Redis settings, then parses the address before it.
 */
#include "server/StorageUrl.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "server/PostgresStorage.h"
#include "server/RankBoard.h"
#include "server/SqliteStorage.h"

namespace srv {

Result<std::unique_ptr<SqlStorage>> openStorage(const std::string& url, int postgresConnections,
                                                StorageTimeouts timeouts) {
  std::unique_ptr<SqlStorage> storage;
  if (url.rfind("postgres:", 0) == 0) {
    storage = std::make_unique<PostgresStorage>(url.substr(9), postgresConnections, timeouts);
  } else if (!url.empty()) {
    std::string path = url.rfind("sqlite:", 0) == 0 ? url.substr(7) : url;
    // SQLite would only say "unable to open database file".
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // With an error code, a folder that cannot be examined counts as missing instead of throwing.
    // A bare file name has an empty parent path and skips the check.
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
      return Error::of(ErrorCode::InvalidParams, "the database folder " + folder.string() + " does not exist");
    storage = std::make_unique<SqliteStorage>(path, 4, timeouts);
  } else {
    return Error::of(ErrorCode::InvalidParams, "no database given");
  }
  Status st = storage->open();
  if (!st) return st.error();
  return storage;
}

Result<std::unique_ptr<RankStore>> openRanks(const std::string& url, SqlStorage& storage, int refreshMs,
                                             RedisRanksSettings redis) {
  if (url.empty()) return std::unique_ptr<RankStore>(std::make_unique<RankBoard>(storage, refreshMs));
  // Settings may follow the address: ?upkeep-ms=N&lag-ms=N&gather-us=N&replica=URL&replica=URL.
  std::string base = url.substr(0, url.find('?'));
  std::string query = base.size() < url.size() ? url.substr(base.size() + 1) : "";
  // For "lag-ms=50&gather-us=9" the first pass ends at 9 and resumes at 10; the second finds no
  // '&', so min() caps the end at the size, 21, and the loop stops.
  for (std::size_t pos = 0; pos < query.size();) {
    std::size_t end = std::min(query.find('&', pos), query.size());
    std::string item = query.substr(pos, end - pos);
    pos = end + 1;
    auto eq = item.find('=');
    std::string name = item.substr(0, eq), value = eq == std::string::npos ? "" : item.substr(eq + 1);
    if (name == "replica") {
      auto replica = parseRedisUrl(value);
      if (!replica) return Error::of(ErrorCode::InvalidParams, "replica=: " + replica.error().message);
      redis.replicas.push_back(*replica);
      continue;
    }
    char* stop = nullptr;
    long long n = std::strtoll(value.c_str(), &stop, 10);
    // An overflowing number comes back from strtoll as its largest value and fails the upper
    // bound, which also keeps the int casts below lossless.
    if (value.empty() || *stop != '\0' || n < 0 || n > 3'600'000 ||
        (name != "upkeep-ms" && name != "lag-ms" && name != "gather-us"))
      return Error::of(ErrorCode::InvalidParams, "unknown rank store setting: " + item.substr(0, 64) +
                                                     " (upkeep-ms=N, lag-ms=N, gather-us=N and replica=URL are known)");
    if (name == "upkeep-ms") redis.upkeepMs = static_cast<int>(n);
    else if (name == "gather-us") redis.gatherUs = static_cast<int>(n);
    else redis.catchUpLagMs = n;
  }
  auto address = parseRedisUrl(base);
  if (!address) return address.error();
  // Runs after the address has parsed, so a malformed one leaves the storage's numbering
  // unchanged, and before any rank store exists to read the changes.
  if (Status st = storage.numberChangesByArrival(); !st) return st.error();
  return std::unique_ptr<RankStore>(std::make_unique<RedisRanks>(storage, *address, std::move(redis)));
}

}  // namespace srv
