/*
 * Walks the log's taps and holds with one cursor each, spending every slice of real time on holds
 * and on moving the clock. The cursors and the rest of an unfinished hold persist between calls,
 * so a player must stay with one game.
 */
#include "cardgame/rules/LogPlayer.h"

#include <algorithm>
#include <limits>

namespace rules {

void LogPlayer::play(Game& game, int realMs, const std::function<void(int cell)>& tapped) {
  while (realMs > 0 && !done(game)) {
    if (holdLeftMs_ > 0) {
      const int use = std::min(holdLeftMs_, realMs);
      game.hold(use);
      holdLeftMs_ -= use;
      realMs -= use;
      continue;
    }
    // The next entry; at a tie the hold comes first, as in ApplyLog.
    int next = log_.endMs;
    bool isHold = false, isTap = false;
    if (hold_ < log_.holds.size()) next = log_.holds[hold_].atMs, isHold = true;
    if (tap_ < log_.taps.size() && (!isHold || log_.taps[tap_].atMs < next))
      next = log_.taps[tap_].atMs, isHold = false, isTap = true;
    const int target = game.nowMs() + realMs;
    if (next > target) {
      game.advanceTo(target);
      return;
    }
    // With the clock at 900 and a slice of 250, a tap at 1000 costs 100 and leaves 150; an entry
    // behind the clock costs nothing.
    realMs -= std::max(0, next - game.nowMs());
    game.advanceTo(next);
    if (isHold) {
      holdLeftMs_ = log_.holds[hold_++].forMs;
    } else if (isTap) {
      const MoveLog::Tap& tap = log_.taps[tap_++];
      if (game.tap(tap.cell, tap.atMs) == TapOutcome::FlipStarted && tapped) tapped(tap.cell);
    } else {
      return;  // at the log's end
    }
  }
}

// A quarter of the int range leaves play() room to add the game clock without overflow.
void LogPlayer::skip(Game& game, const std::function<void(int cell)>& tapped) {
  while (!done(game)) play(game, std::numeric_limits<int>::max() / 4, tapped);
}

bool LogPlayer::done(const Game& game) const {
  if (game.over()) return true;
  return tap_ == log_.taps.size() && hold_ == log_.holds.size() && holdLeftMs_ == 0 && game.nowMs() >= log_.endMs;
}

}  // namespace rules
