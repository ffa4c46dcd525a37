/*
 * Turns a title's settings from JSON text into a TitleConfig and writes them to storage.
 * loadTitleConfig hands a file's text to parseTitleConfig, which stops at the first bad entry, so
 * a caller gets a complete configuration or an error. applyTitleConfig writes the result piece by
 * piece, and applyTitleConfigIfEmpty calls it only after finding no statistic, currency or title
 * data. The built-in configuration is already a TitleConfig and needs no parsing.
 */
#include "server/TitleConfig.h"

#include <fstream>
#include <limits>
#include <sstream>

#include "server/Validation.h"

namespace srv {
namespace {

constexpr int kNewsLookBack = 1000;  // news items compared when applying a configuration again

Error configError(const std::string& what) { return Error::of(ErrorCode::InvalidParams, "title configuration: " + what); }

}  // namespace

// Built on the first call, once even when threads race, and kept until the program ends, so
// callers may hold the reference. The initialisers must follow the member order of TitleConfig.
// The starting 1000 CN cover, for example, one theme at 750 and one back at 250.
const TitleConfig& builtInTitleConfig() {
  static const TitleConfig config{
      {{"HighScore", Aggregation::Max},
       {"HighScoreEasy", Aggregation::Max},
       {"HighScoreHard", Aggregation::Max},
       {"Score", Aggregation::Sum},
       {"WastedFlips", Aggregation::Last}},
      {{"CN", 1000}},
      // What the shop sells and for how much (ShopHandlers reads it; the game shows these prices).
      {{std::string(kShopTitleDataKey),
        R"({"currency":"CN","items":{"theme.animals":750,"theme.space":750,"theme.sweets":750,)"
        R"("back.stripes":250,"back.checks":250,"back.hearts":250}})"}},
      {},
      builtInAchievements(),
  };
  return config;
}

Result<TitleConfig> parseTitleConfig(std::string_view text) {
  // Checked on the raw text, before the parser builds a tree from it. The expected shape nests
  // three deep (object, news list, item), so 8 leaves room.
  if (!nestingWithin(text, 8)) return configError("nested too deeply");
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return configError("not a JSON object");
  // Refusing unknown names makes a misspelt section an error; otherwise it would look like an
  // absent one and be skipped silently.
  for (auto& [key, _] : j.items())
    if (key != "statistics" && key != "currencies" && key != "titleData" && key != "news" && key != "achievements")
      return configError("unknown entry \"" + key + "\" (statistics, currencies, titleData, news, achievements)");
  TitleConfig config;
  // An absent section is read as this empty object, so its loop runs zero times. It must outlive
  // the references bound to it below. A section given as null is present and is refused.
  const Json none = Json::object();
  const Json& stats = j.contains("statistics") ? j["statistics"] : none;
  if (!stats.is_object()) return configError("statistics must be an object of name: last|max|min|sum");
  for (auto& [name, agg] : stats.items()) {
    if (!checkText(name, "statistic", 1, 64, TextRule::NoControl)) return configError("bad statistic name \"" + name + "\"");
    auto a = agg.is_string() ? aggregationFromName(agg.get<std::string>()) : std::nullopt;
    if (!a) return configError("statistic \"" + name + "\" must aggregate by last, max, min or sum");
    config.statistics.push_back({name, *a});
  }
  const Json& currencies = j.contains("currencies") ? j["currencies"] : none;
  if (!currencies.is_object()) return configError("currencies must be an object of code: starting balance");
  for (auto& [code, start] : currencies.items()) {
    if (!checkText(code, "currency", 1, 16, TextRule::Token)) return configError("bad currency code \"" + code + "\"");
    // The type is tested before the value is read. The balance is read as 64 bits but held to the
    // signed 32-bit limit: 2147483647 passes, 2147483648 does not.
    if (!start.is_number_integer() || start.get<std::int64_t>() < 0 ||
        start.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())
      return configError("currency \"" + code + "\" needs a starting balance from 0 to 2147483647");
    config.currencies.push_back({code, start.get<std::int64_t>()});
  }
  const Json& data = j.contains("titleData") ? j["titleData"] : none;
  if (!data.is_object()) return configError("titleData must be an object of key: text");
  for (auto& [key, value] : data.items()) {
    if (!checkText(key, "key", 1, 64, TextRule::NoControl)) return configError("bad title data key \"" + key + "\"");
    if (!value.is_string()) return configError("title data \"" + key + "\" must be text");
    config.titleData[key] = value.get<std::string>();
  }
  if (j.contains("news")) {
    if (!j["news"].is_array()) return configError("news must be a list of {\"title\", \"body\"}");
    for (const auto& item : j["news"]) {
      // value() gives null for a missing member, so one test catches both missing and non-text
      // ones. is_object() must come first because value() throws on other types.
      if (!item.is_object() || !item.value("title", Json()).is_string() || !item.value("body", Json()).is_string())
        return configError("each news item needs a text title and body");
      config.news.push_back({item["title"].get<std::string>(), item["body"].get<std::string>()});
    }
  }
  if (j.contains("achievements")) {
    auto defs = parseAchievements(j["achievements"]);
    if (!defs) return configError(defs.error().message);
    config.achievements = std::move(*defs);
  }
  return config;
}

Result<TitleConfig> loadTitleConfig(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error::of(ErrorCode::InvalidParams, "cannot read the title configuration " + path);
  std::ostringstream text;
  text << in.rdbuf();
  auto config = parseTitleConfig(text.str());
  if (!config) return Error::of(ErrorCode::InvalidParams, path + ": " + config.error().message);
  return config;
}

Status applyTitleConfig(Storage& storage, const TitleConfig& config, std::int64_t nowMs) {
  for (const auto& s : config.statistics)
    if (Status st = storage.putStatisticDef(s); !st) return st;
  for (const auto& c : config.currencies)
    if (Status st = storage.putCurrencyDef(c); !st) return st;
  for (const auto& [key, value] : config.titleData)
    if (Status st = storage.putTitleData(key, value); !st) return st;
  // Written after the title data, so these definitions win over an "achievements" entry in
  // config.titleData. The replace handler substitutes invalid UTF-8 where dump() would otherwise
  // throw.
  if (!config.achievements.empty())
    if (Status st = storage.putTitleData(kAchievementsKey, achievementsJson(config.achievements).dump(-1, ' ', false, Json::error_handler_t::replace)); !st)
      return st;
  if (config.news.empty()) return okStatus();
  auto existing = storage.latestNews(kNewsLookBack);
  if (!existing) return existing.error();
  for (const auto& n : config.news) {
    bool known = false;
    for (const auto& row : *existing) known = known || (row.title == n.title && row.body == n.body);
    if (known) continue;
    auto id = storage.addNews(n.title, n.body, nowMs);
    if (!id) return id.error();
  }
  return okStatus();
}

// News does not count: a storage holding nothing but news still gets the configuration, and
// applyTitleConfig skips the items it finds there already.
Result<bool> applyTitleConfigIfEmpty(Storage& storage, const TitleConfig& config, std::int64_t nowMs) {
  auto stats = storage.statisticDefs();
  if (!stats) return stats.error();
  auto currencies = storage.currencyDefs();
  if (!currencies) return currencies.error();
  auto data = storage.titleData({});
  if (!data) return data.error();
  if (!stats->empty() || !currencies->empty() || !data->empty()) return false;
  if (Status st = applyTitleConfig(storage, config, nowMs); !st) return st.error();
  return true;
}

}  // namespace srv
