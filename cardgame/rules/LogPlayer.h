// LogPlayer: plays a move log into a game a slice of real time at a time, as it happened: the
// clock runs to each tap and takes it there, and each hold passes as real time with the clock
// standing still. A replay on the device advances it by every frame's time; skipping to the end
// is one large slice. The game ends where the log's game ended.
// A value type; one per replay. REQUIRES: the log replays legally on the game's deal (check
// with Replay first); taps the game refuses are passed over.
#pragma once

#include <functional>

#include "cardgame/rules/Game.h"
#include "cardgame/rules/MoveLog.h"

namespace rules {

class LogPlayer {
 public:
  explicit LogPlayer(MoveLog log) : log_(std::move(log)) {}

  // Lets `realMs` of real time pass in `game`; `tapped(cell)` runs for each tap the game takes.
  void play(Game& game, int realMs, const std::function<void(int cell)>& tapped);
  // Plays the rest of the log at once.
  void skip(Game& game, const std::function<void(int cell)>& tapped);
  // The whole log has been played (the game is over, or at the log's end).
  bool done(const Game& game) const;

 private:
  MoveLog log_;
  std::size_t tap_ = 0, hold_ = 0;
  int holdLeftMs_ = 0;
};

}  // namespace rules
