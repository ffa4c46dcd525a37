/*
 * Keeps an in-memory copy of three configuration tables and answers lookups from it under one
 * mutex. Single-name lookups go through configured() and whole lists through reloadIfStale(); both
 * judge the copy's age by loadedMs_ and call reload() when it is too old. reload() takes the mutex
 * itself, so callers must have released it first. Results are copies, so they stay valid when
 * another thread replaces the tables.
 */
#include "server/ServiceConfig.h"

#include "server/GameDeal.h"
#include "server/ServerLog.h"
#include "server/TitleConfig.h"

namespace srv {
namespace {

constexpr std::int64_t kConfigRefreshMs = 10'000;
// A name the configuration lacks reloads it (it may have been added since), but at most this
// often, so requests naming unknown statistics or currencies cannot force a read each time.
constexpr std::int64_t kMissReloadMs = 1'000;

}  // namespace

// All three storage reads come before any table changes, so a failed read returns its error with
// the old tables and their load time intact, and the next stale lookup tries again.
Status ServiceConfig::reload() {
  auto stats = storage_.statisticDefs();
  if (!stats) return stats.error();
  auto currencies = storage_.currencyDefs();
  if (!currencies) return currencies.error();
  auto data = storage_.titleData({kAchievementsKey});
  if (!data) return data.error();
  std::vector<AchievementDef> achievements = builtInAchievements();
  if (auto it = data->find(kAchievementsKey); it != data->end()) {
    // With exceptions off, malformed JSON gives a discarded value instead of throwing, so bad
    // title data does not fail the reload.
    auto parsed = parseAchievements(Json::parse(it->second, nullptr, false));
    if (parsed) achievements = std::move(*parsed);
    else serverLog(LogLevel::Warn, "the title data's achievements do not read; the built-in ones apply",
                   {{"error", parsed.error().message}});
  }
  // Locked only for the swap, so lookups do not wait on storage and see either the old tables or
  // the new ones.
  std::lock_guard lock(mutex_);
  tables_.statistics.clear();
  for (auto& s : *stats) tables_.statistics[s.name] = s;
  tables_.currencies.clear();
  for (auto& c : *currencies) tables_.currencies[c.code] = c;
  tables_.achievements = std::move(achievements);
  loadedMs_ = now_();
  return okStatus();
}

Status ServiceConfig::reloadIfStale() {
  bool stale;
  {
    std::lock_guard lock(mutex_);
    stale = now_() - loadedMs_ >= kConfigRefreshMs;
  }
  return stale ? reload() : okStatus();
}

// One lookup for both kinds of definition; the member pointer picks the table.
template <class Def>
Result<std::optional<Def>> ServiceConfig::configured(std::map<std::string, Def> Tables::*table, const std::string& key) {
  {
    std::lock_guard lock(mutex_);
    const auto& defs = tables_.*table;
    auto it = defs.find(key);
    const auto age = now_() - loadedMs_;
    // A known name is served up to an age of 9,999 ms and reloaded from 10,000 ms.
    if (it != defs.end() && age < kConfigRefreshMs) return std::optional<Def>(it->second);
    // A missing name is answered as absent up to 999 ms; at 1,000 ms storage is asked again.
    if (it == defs.end() && age < kMissReloadMs) return std::optional<Def>();
  }
  if (Status st = reload(); !st) return st.error();  // configured since start-up?
  std::lock_guard lock(mutex_);
  const auto& defs = tables_.*table;
  auto it = defs.find(key);
  return it == defs.end() ? std::optional<Def>() : std::optional<Def>(it->second);
}

Result<std::optional<StatisticDef>> ServiceConfig::findStatistic(const std::string& name) {
  return configured(&Tables::statistics, name);
}

Result<std::optional<CurrencyDef>> ServiceConfig::findCurrency(const std::string& code) {
  return configured(&Tables::currencies, code);
}

// The configured definition is looked up first, so it wins over the daily default of Max.
Result<StatisticDef> ServiceConfig::statistic(const std::string& name) {
  auto def = findStatistic(name);
  if (!def) return def.error();
  if (*def) return **def;
  // Every day's daily boards exist without configuration; a game writes each player's once.
  if (isDailyStatistic(name)) return StatisticDef{name, Aggregation::Max};
  Error e = Error::of(ErrorCode::UnknownStatistic, "Unknown statistic: " + name);
  e.details["statistic"].push_back(e.message);
  return e;
}

Result<CurrencyDef> ServiceConfig::currency(const std::string& code) {
  auto def = findCurrency(code);
  if (!def) return def.error();
  if (*def) return **def;
  Error e = Error::of(ErrorCode::UnknownCurrency, "Unknown currency: " + code);
  e.details["currency"].push_back(e.message);
  return e;
}

Result<std::vector<AchievementDef>> ServiceConfig::achievements() {
  if (Status st = reloadIfStale(); !st) return st.error();
  std::lock_guard lock(mutex_);
  return tables_.achievements;
}

Result<std::vector<CurrencyDef>> ServiceConfig::currencies() {
  if (Status st = reloadIfStale(); !st) return st.error();
  std::lock_guard lock(mutex_);
  std::vector<CurrencyDef> out;
  for (auto& [_, c] : tables_.currencies) out.push_back(c);
  return out;
}

// Empty until a reload has succeeded, since nothing here triggers one.
std::map<std::string, std::int64_t> ServiceConfig::startingBalances() {
  std::lock_guard lock(mutex_);
  std::map<std::string, std::int64_t> out;
  for (auto& [code, def] : tables_.currencies) out[code] = def.startingBalance;
  return out;
}

std::vector<std::string> ServiceConfig::statisticNames() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& [name, _] : tables_.statistics) out.push_back(name);
  return out;
}

}  // namespace srv
