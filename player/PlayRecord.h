// PlayRecord: the device's own record of the games the player finished, and the statistics
// drawn from it (per board and over all boards, as rules::StatisticsOf counts them). Kept in the settings store under "playRecord"
// as JSON, the latest kKept games, oldest first; a record that cannot be read is logged and
// starts empty. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cardgame/rules/PlayStatistics.h"
#include "core/GameEnums.h"

namespace rt {
class SettingsStore;
}

using PlayedGame = rules::PlayedGame;
using PlayFigures = rules::PlayFigures;
using PlayStatistics = rules::PlayStatistics;

class PlayRecord {
 public:
  static constexpr const char* KEY = "playRecord";
  static constexpr std::size_t kKept = 500;

  // The record kept in `store`.
  static std::vector<PlayedGame> load(const rt::SettingsStore& store);
  // Appends `game` to the record in `store` and writes it back (flushes the store).
  static void add(rt::SettingsStore& store, const PlayedGame& game);

  static PlayStatistics statistics(const std::vector<PlayedGame>& games);
  // The UTC days of the daily deals played, oldest first, each once.
  static std::vector<std::string> dailyDays(const std::vector<PlayedGame>& games);
};
