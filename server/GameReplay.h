// The server's use of the rules model: a submitted move log replayed on the deal of its game.
#pragma once

#include <cstdint>
#include <string>

#include "server/GameDeal.h"
#include "server/Result.h"
#include "server/Storage.h"
#include "server/Validation.h"

namespace srv {

struct ReplayedGame {
  bool legal = false;
  std::string fault;  // the model's fault code when not legal
  int score = 0;
  bool won = false;
  int timeLeftMs = 0;
  int matches = 0;
  int mismatches = 0;
  int wastedFlips = 0;
  int xp = 0;
  int peeks = 0;           // a peeked game counts for XP, not on the boards
  std::int64_t endMs = 0;  // the log's game-clock length
  std::string log;         // the log as the server keeps it (compact JSON)

  // {"score","won","timeLeftMs","matches","mismatches","wastedFlips","xp","peeks"}
  Json resultJson() const;
};

// Replays `log` (a move log's JSON) on `deal`. A log that does not read as one is InvalidParams
// naming "game.log"; a log that reads but cannot happen is legal=false with its fault.
Result<ReplayedGame> replayGame(const GameDeal& deal, const Json& log);

// A submitted game replayed again for review: the deal, the cards, each tap and hold on the game
// clock with what it did, and the result (the admin tool's `replay`).
std::string replayReport(const GameRow& game);

}  // namespace srv
