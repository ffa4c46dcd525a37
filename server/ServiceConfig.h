// The title's configuration as the service applies it: statistics, currencies and achievements,
// read from storage at start and again when it is stale (or does not know a name yet, at most
// once a second), so what the admin tool configures is seen without a restart. Thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/Achievements.h"
#include "server/Storage.h"

namespace srv {

class ServiceConfig {
 public:
  // `storage` must outlive this; `now` answers ms since epoch.
  ServiceConfig(Storage& storage, std::function<std::int64_t()> now) : storage_(storage), now_(std::move(now)) {}

  // Reads the configuration from storage.
  Status reload();
  // The definition of a statistic or currency (nullopt: none configured), reloading first when
  // the configuration is stale or does not know it yet.
  Result<std::optional<StatisticDef>> findStatistic(const std::string& name);
  Result<std::optional<CurrencyDef>> findCurrency(const std::string& code);
  // As find*, but an unknown one is an error for the caller (UnknownStatistic, UnknownCurrency);
  // every day's daily boards are statistics without configuration.
  Result<StatisticDef> statistic(const std::string& name);
  Result<CurrencyDef> currency(const std::string& code);
  // Reloaded when stale: the achievements (built in where not configured), the currencies.
  Result<std::vector<AchievementDef>> achievements();
  Result<std::vector<CurrencyDef>> currencies();
  // As last read, without reading: each currency's starting balance, the statistics' names.
  std::map<std::string, std::int64_t> startingBalances();
  std::vector<std::string> statisticNames();

 private:
  struct Tables {
    std::map<std::string, StatisticDef> statistics;
    std::map<std::string, CurrencyDef> currencies;
    std::vector<AchievementDef> achievements;
  };
  template <class Def>
  Result<std::optional<Def>> configured(std::map<std::string, Def> Tables::*table, const std::string& key);
  Status reloadIfStale();

  Storage& storage_;
  std::function<std::int64_t()> now_;
  std::mutex mutex_;
  Tables tables_;
  std::int64_t loadedMs_ = 0;
};

}  // namespace srv
