// A title's configuration: its statistics and their aggregation, its currencies and their
// starting balances, title data and news. The game's own configuration is built in (one place,
// used by the server on an empty database and by the embedded backend); an operator can give
// another as JSON, in the shape `admin show` prints:
//   {"statistics": {"HighScore": "max"}, "currencies": {"CN": 1000},
//    "titleData": {"key": "value"}, "news": [{"title": "...", "body": "..."}],
//    "achievements": {"firstWin": {"title": "First Win", "steps": 1, "reward": 50}}}
// The achievements are kept as the title data entry "achievements" (kAchievementsKey), where the
// service and the game read their titles, steps and rewards.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "server/Achievements.h"
#include "server/Storage.h"

namespace srv {

struct TitleConfig {
  struct News {
    std::string title;
    std::string body;
  };
  std::vector<StatisticDef> statistics;
  std::vector<CurrencyDef> currencies;
  std::map<std::string, std::string> titleData;
  std::vector<News> news;
  std::vector<AchievementDef> achievements;  // empty: the title data entry is left as it is
};

inline constexpr const char* kAchievementsKey = "achievements";

// The game's configuration: "HighScore", "HighScoreEasy" and "HighScoreHard" by max, "Score" (wins)
// by sum, "WastedFlips" (of the last verified game) by last, and "CN" starting at 1000 (the coins a fresh installation shows).
// The title-data key of the shop's price list: {"currency": code, "items": {item id: price}}.
inline constexpr std::string_view kShopTitleDataKey = "shop";

// by sum, "WastedFlips" (of the last verified game) by last, "CN" starting at 1000 (the coins a
// fresh installation shows), and every achievement with its built-in title, steps and reward.
const TitleConfig& builtInTitleConfig();

// Reads and checks a configuration; errors name the file's offending entry.
Result<TitleConfig> parseTitleConfig(std::string_view json);
Result<TitleConfig> loadTitleConfig(const std::string& path);

// Writes `config` into storage. Idempotent: definitions and title data are set to the given
// values, and a news item is added only when no item has the same title and body.
Status applyTitleConfig(Storage& storage, const TitleConfig& config, std::int64_t nowMs);
// Applies `config` when the storage configures nothing yet (no statistic, currency or title
// data); returns whether it did.
Result<bool> applyTitleConfigIfEmpty(Storage& storage, const TitleConfig& config, std::int64_t nowMs);

}  // namespace srv
