// Taps and holds are played in time order, a hold first at a tie, as the log's own rule says.
#include "cardgame/KeptGame.h"

#include <charconv>

#include "cardgame/rules/Board.h"
#include "cardgame/rules/Deal.h"

// Turns a kept game into JSON and back, and plays its log again to bring back the running game.
// Reading gives up at the first field that does not fit, so a half-filled value never leaves
// fromJson. Replay needs only the seed, the board and the log; the signed deal is carried along
// and plays no part in it.
nlohmann::json KeptGame::toJson() const {
  // The seed is written as a decimal string because JSON readers that hold numbers as doubles lose
  // digits above 2^53, and one changed digit would give another deal.
  nlohmann::json out{{"v", 1},
                     {"board", std::string(rules::BoardName(board))},
                     {"seed", std::to_string(seed)},
                     {"log", log.toJson()}};
  if (deal) out["deal"] = {{"gameId", deal->gameId}, {"daily", deal->daily}, {"wire", deal->wire}};
  return out;
}

std::optional<KeptGame> KeptGame::fromJson(const nlohmann::json& j, std::string* error) {
  auto fail = [error](const char* why) -> std::optional<KeptGame> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (!j.is_object() || j.value("v", 0) != 1) return fail("not a kept game");
  KeptGame k;
  const auto board = j.contains("board") && j["board"].is_string() ? rules::ParseBoard(j["board"].get<std::string>())
                                                                   : std::nullopt;
  if (!board) return fail("no board");
  k.board = *board;
  if (!j.contains("seed") || !j["seed"].is_string()) return fail("no seed");
  const std::string seed = j["seed"];
  auto parsed = std::from_chars(seed.data(), seed.data() + seed.size(), k.seed);
  // from_chars stops at the first character that is not a digit, so "12x" parses as 12 and is
  // caught only by the end pointer. A number over 64 bits comes back as an error code.
  if (seed.empty() || parsed.ec != std::errc() || parsed.ptr != seed.data() + seed.size()) return fail("bad seed");
  if (!j.contains("log")) return fail("no log");
  auto log = rules::MoveLog::fromJson(j["log"], error);
  // MoveLog::fromJson was handed `error` itself, so its own reason is left in place.
  if (!log) return std::nullopt;
  k.log = *log;
  if (j.contains("deal")) {
    const auto& d = j["deal"];
    if (!d.is_object() || !d.value("gameId", nlohmann::json()).is_string() ||
        !d.value("daily", nlohmann::json()).is_string())
      return fail("bad deal");
    // Board and seed are taken from the fields read above, not from the deal object, so the two
    // cannot disagree.
    k.deal = SignedDeal{k.board, k.seed, d["gameId"], d["daily"], d.value("wire", nlohmann::json())};
  }
  return k;
}

std::optional<rules::Game> KeptGame::replay() const {
  rules::Game game(rules::DealFor(seed, board));
  std::size_t t = 0, h = 0;
  while (t < log.taps.size() || h < log.holds.size()) {
    // With taps at 400 and 900 and a hold at 900, the order is tap 400, hold 900, tap 900. Once
    // one list runs out, the other plays to its end.
    const bool holdNext = h < log.holds.size() && (t >= log.taps.size() || log.holds[h].atMs <= log.taps[t].atMs);
    if (holdNext) {
      game.advanceTo(log.holds[h].atMs);
      game.hold(log.holds[h].forMs);
      ++h;
    } else if (game.tap(log.taps[t].cell, log.taps[t].atMs) != rules::TapOutcome::FlipStarted) {
      return std::nullopt;
    } else {
      ++t;
    }
  }
  game.advanceTo(log.endMs);
  if (game.over()) return std::nullopt;
  game.takeEvents();
  return game;
}
