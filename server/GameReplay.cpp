/*
 * Turns a move log into a game result by running it through the rules model on the seed and board
 * of its deal. replayGame does this for any log given as JSON; replayReport rebuilds the deal from
 * a stored row, prints the cards and moves, then calls replayGame, so both get their result the
 * same way.
 */
#include "server/GameReplay.h"

#include <sstream>

#include "cardgame/rules/Board.h"
#include "cardgame/rules/Deal.h"
#include "cardgame/rules/MoveLog.h"
#include "cardgame/rules/Replay.h"

namespace srv {

Json ReplayedGame::resultJson() const {
  return Json{{"score", score},           {"won", won},   {"timeLeftMs", timeLeftMs}, {"matches", matches},
              {"mismatches", mismatches}, {"wastedFlips", wastedFlips}, {"xp", xp}, {"peeks", peeks}};
}

// An error means the board or log could not be read. An illegal game is still a successful Result,
// so callers must check `legal` before using the score.
Result<ReplayedGame> replayGame(const GameDeal& deal, const Json& log) {
  auto board = rules::ParseBoard(deal.board);
  if (!board) return Error::field("game.deal.board", "deal.board must be Easy, Normal or Hard");
  std::string why;
  auto moves = rules::MoveLog::fromJson(log, &why);
  if (!moves) return Error::field("game.log", "game.log is not a move log: " + why);
  const rules::ReplayResult r = rules::Replay(deal.seed, *board, *moves);
  ReplayedGame g;
  g.legal = r.legal;
  g.fault = r.fault;
  g.score = r.score;
  g.won = r.won;
  g.timeLeftMs = r.timeLeftMs;
  g.matches = r.matches;
  g.mismatches = r.mismatches;
  g.wastedFlips = r.wastedFlips;
  g.xp = r.xp;
  g.peeks = r.peeks;
  g.endMs = moves->endMs;
  // Written from the parsed moves, not copied from the submitted text.
  g.log = moves->toJson().dump();
  return g;
}

std::string replayReport(const GameRow& game) {
  std::ostringstream out;
  out << "game " << game.gameId << ": board " << game.board << ", seed " << game.seed
      << (game.daily.empty() ? "" : ", daily deal of " + game.daily) << (game.practice ? " (practice)" : "") << "\n";
  // Only the fields a replay needs are filled in: replayGame reads just the board and the seed.
  GameDeal deal;
  deal.board = game.board;
  deal.daily = game.daily;
  try {
    // stoull throws both on text without a leading number and on a value too large for it.
    deal.seed = std::stoull(game.seed);
  } catch (const std::exception&) {
    out << "the stored seed does not read as a number\n";
    return out.str();
  }
  auto board = rules::ParseBoard(game.board);
  if (!board) {
    out << "the stored board is not a board\n";
    return out.str();
  }
  const rules::Deal cards = rules::DealFor(deal.seed, *board);
  out << "cards by cell:";
  for (std::size_t cell = 0; cell < cards.cards.size(); ++cell) out << " " << cell << ":" << cards.cards[cell];
  out << "\n";
  // With exceptions off, bad JSON gives a discarded value instead of throwing out of the report.
  Json log = Json::parse(game.log, nullptr, false);
  std::string why;
  auto moves = rules::MoveLog::fromJson(log, &why);
  if (!moves) {
    out << "the stored log does not read: " << why << "\n";
    return out.str();
  }
  for (const auto& tap : moves->taps) out << "  " << tap.atMs << " ms  tap cell " << tap.cell << "\n";
  for (const auto& hold : moves->holds) out << "  " << hold.atMs << " ms  held for " << hold.forMs << " ms\n";
  out << "  " << moves->endMs << " ms  end\n";
  auto replayed = replayGame(deal, log);
  if (!replayed) {
    out << "replay: " << replayed.error().message << "\n";
    return out.str();
  }
  out << "replayed: " << (replayed->legal ? "legal" : "ILLEGAL (" + replayed->fault + ")") << " "
      << replayed->resultJson().dump() << "\n";
  out << "stored:   " << game.result << "\n";
  return out.str();
}

}  // namespace srv
