#include "server/StorageUrl.h"

#include <filesystem>

#include "server/PostgresStorage.h"
#include "server/RankBoard.h"
#include "server/SqliteStorage.h"

namespace srv {

Result<std::unique_ptr<SqlStorage>> openStorage(const std::string& url) {
  std::unique_ptr<SqlStorage> storage;
  if (url.rfind("postgres:", 0) == 0) {
    storage = std::make_unique<PostgresStorage>(url.substr(9));
  } else if (!url.empty()) {
    std::string path = url.rfind("sqlite:", 0) == 0 ? url.substr(7) : url;
    // SQLite would only say "unable to open database file".
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
      return Error::of(ErrorCode::InvalidParams, "the database folder " + folder.string() + " does not exist");
    storage = std::make_unique<SqliteStorage>(path);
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
  auto address = parseRedisUrl(url);
  if (!address) return address.error();
  if (Status st = storage.numberChangesByArrival(); !st) return st.error();
  return std::unique_ptr<RankStore>(std::make_unique<RedisRanks>(storage, *address, std::move(redis)));
}

}  // namespace srv
