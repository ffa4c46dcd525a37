#include "tests/server/support/PlayedGame.h"

#include <vector>

namespace testsupport {

PlayedGame playGame(std::uint64_t seed, Difficulty board, std::mt19937_64& rng, double skill, bool holds) {
  rules::Game game(rules::DealFor(seed, board));
  PlayedGame out;
  std::vector<int> seenAt(64, -1);  // deck index -> a cell it was seen in
  std::uniform_int_distribution<int> step(1, 700);
  std::uniform_real_distribution<double> chance(0, 1);
  int now = rules::kPreviewMs + rules::kFlipMs;
  const int limit = game.shape().limitMs();
  while (!game.over() && now <= limit) {
    // A pause at the moment of a tap comes before it, as in a log.
    if (holds && chance(rng) < 0.03 && !game.over()) {
      const int forMs = step(rng) * 3;
      game.advanceTo(now);
      if (!game.over()) {
        game.hold(forMs);
        out.log.holds.push_back({now, forMs});
      }
    }
    // Which cells could turn now; prefer a known partner of a card waiting face up.
    std::vector<int> open;
    int partner = -1;
    for (int c = 0; c < game.cells(); ++c)
      if (game.cardState(c) == rules::CardState::FaceDown) open.push_back(c);
    if (!game.selection().empty()) {
      const int waiting = game.selection().back();
      for (int c : open)
        if (c != waiting && game.card(c) == game.card(waiting) && seenAt[game.card(c)] == c) partner = c;
    }
    if (!open.empty()) {
      int cell = partner >= 0 && chance(rng) < skill ? partner : open[rng() % open.size()];
      if (game.tap(cell, now) == rules::TapOutcome::FlipStarted) {
        out.log.taps.push_back({cell, now});
        seenAt[game.card(cell)] = cell;
      }
    }
    now += step(rng);
  }
  if (!game.over()) game.advanceTo(limit);
  out.log.endMs = game.endMs();
  out.result = rules::ResultOf(game);
  return out;
}

}  // namespace testsupport
