// Game: the rules of one memory game as a copyable value. The player's device runs it to decide
// every tap and comparison (the card views only animate what it decides), and the server runs
// it to replay a submitted move log; both get the same result from the same deal and log.
//
// Two clocks, in integer milliseconds from the deal:
// - the game clock (nowMs) runs only while the board can be played: a hold (a pause, or a
//   window, dialog or ad over the board) stops it. The one-second face-up preview, the
//   countdown and its score drain count on it, and so do the taps of a move log.
// - real time (realMs) = the game clock + every hold so far. Flips run on it: a card turns in
//   400 ms of real time, so a flip started just before a pause ends during it.
//
// Play: the deal shows every face for 1000 ms of the game clock (a hold during it hides the
// board, so the second starts again when the hold ends), then every card turns face down (a
// 400 ms flip). A tap turns a face-down
// card that is not turning; the cards whose opening flips have ended pair up in the order those
// flips ended. A pair of equal cards scores +20 and leaves the board; any other pair costs 2 and
// both turn back at once. Every countdown second costs 2. The score starts at 100 and never goes
// below 0. The game is won when the last pair leaves and lost when the countdown reaches 0 (at
// the board's seconds on the game clock); a flip that ends after that compares nothing.
// At one instant, what is due then comes before a tap: the preview's end, a countdown second,
// then the flips that end then (in the order they started).
//
// Wasted flips: a flip that turns a card the player had turned up before in this game, and that
// ends in a mismatch. (The preview does not count as having seen a card; a flip that makes a
// match is never wasted.)
#pragma once

#include <cstdint>
#include <vector>

#include "cardgame/rules/Deal.h"

namespace rules {

enum class TapOutcome : std::int32_t {
  FlipStarted = 0,
  BadCell,   // no such cell
  Late,      // earlier than the game clock already is
  Over,      // the game has ended
  Preview,   // the preview still shows the faces
  Cleared,   // that cell's pair has left the board
  FaceUp,    // face up, waiting for its comparison
  Flipping,  // still turning
};

// A short code for a refused tap ("bad-cell", "unsorted", "over", "preview", "cleared",
// "face-up", "too-fast"); "" for FlipStarted.
const char* FaultCode(TapOutcome outcome);

enum class CardState : std::int32_t { FaceUp, Opening, Closing, FaceDown, Cleared };

// What happened, in order, for the views to show: atMs is the game clock then, score and
// secondsLeft the figures right after it.
struct GameEvent {
  enum class Kind : std::int32_t {
    PreviewOver,  // every card starts turning face down
    Tick,         // a countdown second passed (score and seconds left changed)
    Opened,       // cell's opening flip ended; it waits face up
    Closed,       // cell's closing flip ended; it can be tapped
    Matched,      // cell and other (in the order their flips ended) left the board
    Mismatched,   // cell and other start turning face down
    TimeOut,      // the countdown reached 0: lost
    Won,          // the last pair left the board
  };
  Kind kind = Kind::Tick;
  int cell = -1;
  int other = -1;
  int atMs = 0;
  int score = 0;
  int secondsLeft = 0;

  bool operator==(const GameEvent&) const = default;
};

class Game {
 public:
  // REQUIRES: deal.cards holds a card for every cell of deal.shape.
  explicit Game(Deal deal);

  const Deal& deal() const { return deal_; }
  const BoardRules& shape() const { return deal_.shape; }
  int cells() const { return static_cast<int>(cells_.size()); }
  int card(int cell) const;  // deck index, -1 for no such cell

  int nowMs() const { return now_; }
  std::int64_t realMs() const { return now_ + held_; }

  // Moves the game clock to atMs, running everything due up to and at it. An earlier time (or
  // a game that is over) changes nothing.
  void advanceTo(int atMs);
  // forMs of real time pass while the game clock stands still: running flips go on and end
  // (and can end the game); nothing else moves. Things due at the current time run first.
  void hold(int forMs);
  // A tap on `cell` at game time atMs: what is due up to and at atMs runs first. Any outcome
  // but FlipStarted leaves the game as it was (the clock may have moved up to atMs).
  TapOutcome tap(int cell, int atMs);
  // Real time at which the next thing is due if the clock keeps running (a flip's end, the
  // preview's end, a countdown second); -1 when over.
  std::int64_t nextDueRealMs() const;

  // The events since the last call, oldest first.
  std::vector<GameEvent> takeEvents();

  bool previewing() const { return !previewDone_; }
  bool over() const { return over_; }
  bool won() const { return won_; }
  int endMs() const { return endMs_; }  // the game clock at the end; 0 while playing
  int score() const { return score_; }
  int secondsLeft() const { return secondsLeft_; }
  int timeLeftMs() const;  // until the countdown would end, from the end of the game when over
  int matches() const { return matches_; }
  int mismatches() const { return mismatches_; }
  int wastedFlips() const { return wasted_; }
  int pairsLeft() const { return pairsLeft_; }
  // Peeks taken (see MoveLog): counted, they keep the game off the boards.
  int peeks() const { return peeks_; }
  void countPeek() { ++peeks_; }
  // XP the game awards: its final score.
  int xp() const { return score_; }
  CardState cardState(int cell) const;
  // Face-up cards waiting for their comparison, in the order their flips ended.
  const std::vector<int>& selection() const { return selection_; }

 private:
  struct Cell {
    CardState state = CardState::FaceUp;
    std::int64_t endsAt = 0;  // real time a running flip ends
    std::uint64_t order = 0;  // start order of the running flip
    int flips = 0;            // times the player turned it up
  };

  // Runs what is due before (inclusive: also at) real time `until`. With the clock running the
  // game clock follows real time; in a hold it stands still.
  void runDue(std::int64_t until, bool inclusive, bool clockRuns);
  void endPreview();
  void tick();
  void flipEnded(int cell);
  void compare();
  void startFlip(int cell, CardState toward);
  void setScore(int value) { score_ = value < 0 ? 0 : value; }
  void emit(GameEvent::Kind kind, int cell = -1, int other = -1) {
    events_.push_back({kind, cell, other, now_, score_, secondsLeft_});
  }
  void finish(bool won, GameEvent::Kind kind);

  Deal deal_;
  std::vector<Cell> cells_;
  std::vector<int> selection_;
  std::vector<GameEvent> events_;
  int now_ = 0;
  std::int64_t held_ = 0;  // real time spent in holds
  std::uint64_t flipOrder_ = 0;
  int previewEndsMs_ = kPreviewMs;
  int nextTickMs_ = kTickMs;
  int secondsLeft_ = 0;
  int score_ = kStartScore;
  int matches_ = 0;
  int mismatches_ = 0;
  int wasted_ = 0;
  int peeks_ = 0;
  int pairsLeft_ = 0;
  int endMs_ = 0;
  bool previewDone_ = false;
  bool over_ = false;
  bool won_ = false;
};

}  // namespace rules
