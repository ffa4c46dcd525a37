// Replay: plays a move log through the rules from its deal and says what that game gave, or
// that the log could not have come from a real game (and why, as a short fault code).
#pragma once

#include <cstdint>
#include <string>

#include "cardgame/rules/Game.h"
#include "cardgame/rules/MoveLog.h"

namespace rules {

struct ReplayResult {
  bool legal = false;
  // "" when legal; else one of: a refused tap's code (FaultCode: "bad-cell", "unsorted",
  // "over", "preview", "cleared", "face-up", "too-fast"), "hold" (a hold of no time, or out of
  // order), "clock" (a time past the board's countdown), "unfinished" (the game is not over at
  // the log's end), "end" (it ended at another time than the log says), "peek" (a peek without
  // a hold of kPeekMs at its time, or during the preview).
  std::string fault;
  int score = 0;
  bool won = false;
  int timeLeftMs = 0;
  int matches = 0;
  int mismatches = 0;
  int wastedFlips = 0;
  int xp = 0;
  int peeks = 0;  // a game with a peek counts for XP, not on the boards
};

// Applies the log's taps and holds to `game` in time order (at an equal time, the hold first),
// then advances it to log.endMs. Returns "" or the fault of the first entry that cannot happen;
// the game is then left where that entry found it. Also for a log of a game not over yet
// (restoring a game in play).
std::string ApplyLog(Game& game, const MoveLog& log);

// The whole check: the deal from the seed, ApplyLog, and a game over exactly at log.endMs.
ReplayResult Replay(std::uint64_t seed, Difficulty board, const MoveLog& log);
// The figures of a game as it stands (legal, no fault).
ReplayResult ResultOf(const Game& game);

}  // namespace rules
