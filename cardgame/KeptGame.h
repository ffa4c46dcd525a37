// KeptGame: a game in play as the device keeps it, so a game the app was killed in comes back
// where it stood: its board, its seed (and the signed deal it came from, if any) and its move
// log so far, whose endMs is the game clock when it was kept. Replaying the log on the deal
// gives the game again exactly. A plain value with a JSON form:
//   {"v":1, "board":"Normal", "seed":"123", "deal":{gameId, daily, wire} or absent, "log":{...}}
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "cardgame/SignedDeal.h"
#include "cardgame/rules/Game.h"
#include "cardgame/rules/MoveLog.h"
#include "core/GameEnums.h"

struct KeptGame {
  Difficulty board = Difficulty::Normal;
  std::uint64_t seed = 0;
  std::optional<SignedDeal> deal;
  rules::MoveLog log;

  nlohmann::json toJson() const;
  // The kept game, or empty (with a short reason in `error` when given) for anything else.
  static std::optional<KeptGame> fromJson(const nlohmann::json& json, std::string* error);

  // The game played again from its deal and log, up to the clock it was kept at; empty when
  // the log does not play on that deal (a tap the rules refuse) or the game had ended.
  std::optional<rules::Game> replay() const;
};
