// FinishedGame: what the session hands to the statistic submission at game over: the deal (a
// signed one, or only a local seed for a practice game), the move log, and the result the
// player's own model gave (which the server's replay must reproduce).
#pragma once

#include <cstdint>
#include <optional>

#include "cardgame/SignedDeal.h"
#include "cardgame/rules/MoveLog.h"
#include "cardgame/rules/Replay.h"

struct FinishedGame {
  Difficulty board = Difficulty::Normal;
  std::uint64_t seed = 0;
  std::optional<SignedDeal> deal;  // empty: dealt from a local seed, practice
  rules::MoveLog log;
  rules::ReplayResult local;

  bool practice() const { return !deal.has_value(); }
};
