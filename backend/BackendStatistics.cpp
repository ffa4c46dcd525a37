// BackendStatistics: wins are counted by the server from verified games, so "Score" is read,
// never written, by this device.
#include "backend/BackendStatistics.h"

#include <algorithm>

#include "core/Game.h"
#include "runtime/Format.h"
#include "runtime/Log.h"

// Holds the player's statistics and win count, and sends or fetches single statistics. load
// replaces the whole list but leaves winCount_ alone, take merges a later answer and refreshes
// winCount_ when "Score" is in it, and forget empties both. SubmitStatistic and GetPlayerStatistic
// do not change the held list, so GetPlayerStatisticValue answers with what load and take brought.
void BackendStatistics::load(std::vector<backend::StatisticValue> statistics) { statistics_ = std::move(statistics); }

// Merges by name: a held list of Score 5 and A 2 that takes Score 6 and B 1 becomes Score 6, A 2,
// B 1, with a win count of 6. Names missing from the answer keep their values.
void BackendStatistics::take(const std::vector<backend::StatisticValue>& statistics) {
  for (const auto& s : statistics) {
    auto it = std::find_if(statistics_.begin(), statistics_.end(),
                           [&](const backend::StatisticValue& v) { return v.statisticName == s.statisticName; });
    if (it == statistics_.end()) statistics_.push_back(s);
    else *it = s;
    if (s.statisticName == Game::STATS_SCORE) winCount_ = static_cast<int>(s.value);
  }
}

void BackendStatistics::SubmitStatistic(const std::string& statisticName, int statisticValue) {
  if (!link_.canKeepWrites()) return;  // kept, like the game's other progress, until the server has it
  rt::Log::info("SubmitStats : " + rt::str(statisticValue));
  backend::UpdatePlayerStatisticsRequest request;
  request.statistics.push_back({statisticName, statisticValue, std::nullopt});
  rt::Handle<BackendStatistics> self(this);
  // There is no null test on the client here; the canKeepWrites() check above has to guarantee
  // one.
  link_.client()->updatePlayerStatistics(
      request, [statisticName](const auto&) { rt::Log::info("SubmitStats Success " + statisticName); },
      [self, statisticName, statisticValue](const backend::BackendError& e) {
        rt::Log::error("SubmitStatsError " + e.errorMessage);
        if (auto* s = self.get())
          s->analytics_.LogEvent(GameEvents::GameError,
                                 EventBody("SubmitStatsError", e.errorMessage + "key " + statisticName + " value " +
                                                                   rt::str(statisticValue)));
      });
}

// Callers should judge by the bool, since -1 could also be a stored value. A float holds whole
// numbers exactly only up to 16777216, so larger statistics may come back rounded.
void BackendStatistics::GetPlayerStatisticValue(const std::string& statisticName,
                                                const std::function<void(bool, float)>& callback) {
  for (const auto& s : statistics_) {
    if (s.statisticName != statisticName) continue;
    if (callback) callback(true, static_cast<float>(s.value));
    return;
  }
  if (callback) callback(false, -1.0f);
}

void BackendStatistics::GetPlayerStatistic(const std::string& statisticName, std::function<void(bool, int)> callback) {
  auto* client = link_.client();
  if (!link_.gateOpen() || !client) return;
  backend::GetPlayerStatisticsRequest request;
  request.statisticNames = {statisticName};
  // Both lambdas capture only the callback, so the answer is delivered even if this object is
  // gone.
  client->getPlayerStatistics(
      request,
      [callback](const backend::GetPlayerStatisticsResult& r) {
        if (!callback) return;
        if (r.statistics.empty()) {
          callback(false, -1);
        } else {
          // Only one name was requested, so the first entry is taken without comparing its name.
          callback(true, r.statistics.front().value);
        }
      },
      [callback](const backend::BackendError& e) {
        rt::Log::info("GetStats Error " + e.errorMessage);
        if (callback) callback(false, -1);
      });
}

void BackendStatistics::forget() {
  statistics_.clear();
  winCount_ = 0;
}
