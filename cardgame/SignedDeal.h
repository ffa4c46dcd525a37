// SignedDeal: a deal the game server issued (its game id, seed and signature), as the backend
// side hands it to the session. The seed deals the board; `wire` is the deal exactly as the
// server sent it, so a finished game sends it back untouched for the server to check.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "core/GameEnums.h"

struct SignedDeal {
  Difficulty board = Difficulty::Normal;
  std::uint64_t seed = 0;
  std::string gameId;
  std::string daily;  // "" or the UTC day ("YYYY-MM-DD") of a daily deal
  nlohmann::json wire;
};
