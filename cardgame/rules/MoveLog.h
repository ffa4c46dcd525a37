// MoveLog: what a player did in one game, enough to play it again exactly: each accepted tap's
// cell and time, and the holds (a pause or a cover over the board) during which the game clock
// stood still while real time, and so every running flip, went on.
//
// Times are milliseconds on the game clock (from the deal, uncovered time only). Taps and holds
// are each in time order; at an equal time, a hold comes before the taps (a tap right after a
// cover goes finds the clock where the cover stopped it).
//
// A peek (every face shown for a second, bought with coins or a video) is a hold of at least
// kPeekMs at its time with the peek's mark; a game with a peek stays off the boards.
//
// JSON (compact; a whole Hard game is a few hundred bytes):
//   {"v":1, "t":[cell, dt, cell, dt, ...], "h":[dt, forMs, ...], "p":[dt, ...], "e":endMs}
// where each dt is the time since the previous tap (previous hold, previous peek) or, for the
// first, since the deal. "p" is left out when the game had no peek.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace rules {

struct MoveLog {
  struct Tap {
    int cell = 0;
    int atMs = 0;
    bool operator==(const Tap&) const = default;
  };
  struct Hold {
    int atMs = 0;
    int forMs = 0;  // real time that passed while the clock stood at atMs
    bool operator==(const Hold&) const = default;
  };

  // Bounds of a log that fromJson accepts (a real game stays far below them).
  static constexpr std::size_t kMaxTaps = 4096;
  static constexpr std::size_t kMaxHolds = 4096;
  static constexpr std::size_t kMaxPeeks = 64;
  static constexpr int kMaxMs = 24 * 3600 * 1000;

  std::vector<Tap> taps;
  std::vector<Hold> holds;
  std::vector<int> peeks;  // game clock times, each also a hold's
  int endMs = 0;  // the game clock when the game ended

  bool operator==(const MoveLog&) const = default;

  nlohmann::json toJson() const;
  // The log, or empty with a short reason in `error` (when given) for anything that is not a
  // log: wrong version or types, negative or too large times, odd arrays, too many entries.
  static std::optional<MoveLog> fromJson(const nlohmann::json& json, std::string* error);
};

}  // namespace rules
