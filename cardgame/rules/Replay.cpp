/*
 * Walks a log's taps, holds and peeks over a Game as one merged timeline and stops at the first
 * entry that cannot happen. Replay deals the game from the seed, hands it to ApplyLog, then checks
 * how it ended before ResultOf copies the figures out. ResultOf only reads and judges nothing, so
 * the caller must have settled that the game is legal.
 */
#include "cardgame/rules/Replay.h"

namespace rules {

std::string ApplyLog(Game& game, const MoveLog& log) {
  const int limit = game.shape().limitMs();
  std::size_t t = 0, h = 0, p = 0;
  int lastHold = -1;
  while (t < log.taps.size() || h < log.holds.size()) {
    // The strict comparison puts a hold before a tap of the same time: taps at 300 and 900 with a
    // hold at 300 run as hold 300, tap 300, tap 900.
    const bool tapNext =
        h == log.holds.size() || (t < log.taps.size() && log.taps[t].atMs < log.holds[h].atMs);
    if (tapNext) {
      const MoveLog::Tap& tap = log.taps[t++];
      if (tap.atMs > limit) return "clock";
      const TapOutcome outcome = game.tap(tap.cell, tap.atMs);
      if (outcome != TapOutcome::FlipStarted) return FaultCode(outcome);
    } else {
      const MoveLog::Hold& hold = log.holds[h++];
      // lastHold starts at -1, so a first hold at 0 ms passes; after it, hold times must strictly
      // rise.
      if (hold.forMs <= 0 || hold.atMs <= lastHold || hold.atMs < game.nowMs()) return "hold";
      if (hold.atMs > limit) return "clock";
      lastHold = hold.atMs;
      game.advanceTo(hold.atMs);
      if (game.over()) return "over";
      if (p < log.peeks.size() && log.peeks[p] < hold.atMs) return "peek";  // no hold of its own
      if (p < log.peeks.size() && log.peeks[p] == hold.atMs) {
        if (game.previewing() || hold.forMs < kPeekMs) return "peek";
        game.countPeek();
        ++p;
      }
      game.hold(hold.forMs);
    }
  }
  // Peeks left here matched no hold, such as the second of two peeks at 400 when one hold is
  // there.
  if (p < log.peeks.size()) return "peek";
  if (log.endMs > limit) return "clock";
  if (log.endMs < game.nowMs()) return "end";
  game.advanceTo(log.endMs);
  return "";
}

ReplayResult ResultOf(const Game& game) {
  ReplayResult r;
  r.legal = true;
  r.score = game.score();
  r.won = game.won();
  r.timeLeftMs = game.timeLeftMs();
  r.matches = game.matches();
  r.mismatches = game.mismatches();
  r.wastedFlips = game.wastedFlips();
  r.xp = game.xp();
  r.peeks = game.peeks();
  return r;
}

ReplayResult Replay(std::uint64_t seed, Difficulty board, const MoveLog& log) {
  Game game(DealFor(seed, board));
  std::string fault = ApplyLog(game, log);
  if (fault.empty() && !game.over()) fault = "unfinished";
  if (fault.empty() && game.endMs() != log.endMs) fault = "end";
  if (!fault.empty()) {
    ReplayResult refused;
    refused.fault = std::move(fault);
    return refused;
  }
  return ResultOf(game);
}

}  // namespace rules
