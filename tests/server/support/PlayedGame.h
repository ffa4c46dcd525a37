// A game played through the rules model by a simulated player, for tests and benchmarks that
// submit real games: the move log the device would send and the result the device shows.
#pragma once

#include <cstdint>
#include <random>

#include "cardgame/rules/Replay.h"

namespace testsupport {

struct PlayedGame {
  rules::MoveLog log;
  rules::ReplayResult result;  // what the device's model says
};

// Plays the deal of `seed` on `board` with random legal play: taps at random moments on cards
// that can be turned, sometimes the partner of a card it has seen, and now and then a pause.
// `skill` (0..1) is how often it taps a known partner.
PlayedGame playGame(std::uint64_t seed, Difficulty board, std::mt19937_64& rng, double skill = 0.6,
                    bool holds = true);

}  // namespace testsupport
