// The rules' clock loop: everything that can happen is either due at a game-clock time (the
// preview's end, the next countdown second) or at a real time (the end of a running flip).
// runDue walks them in real-time order; as long as the clock runs, a game-clock time t falls at
// real time t + held_.
#include "cardgame/rules/Game.h"

#include <cassert>
#include <limits>
#include <utility>

namespace rules {

const char* FaultCode(TapOutcome outcome) {
  switch (outcome) {
    case TapOutcome::FlipStarted: return "";
    case TapOutcome::BadCell: return "bad-cell";
    case TapOutcome::Late: return "unsorted";
    case TapOutcome::Over: return "over";
    case TapOutcome::Preview: return "preview";
    case TapOutcome::Cleared: return "cleared";
    case TapOutcome::FaceUp: return "face-up";
    case TapOutcome::Flipping: return "too-fast";
  }
  // Only a value outside the enum gets here; each named outcome returns above.
  return "tap";
}

Game::Game(Deal deal) : deal_(std::move(deal)) {
  assert(static_cast<int>(deal_.cards.size()) == deal_.shape.cells());
  // New cells start FaceUp, so the preview shows the faces without any flip.
  cells_.resize(deal_.cards.size());
  pairsLeft_ = static_cast<int>(deal_.cards.size() / 2);
  secondsLeft_ = deal_.shape.seconds;
}

int Game::card(int cell) const {
  if (cell < 0 || cell >= cells()) return -1;
  return deal_.cards[static_cast<std::size_t>(cell)];
}

CardState Game::cardState(int cell) const {
  // An unknown cell reads as Cleared, a state no tap can turn.
  if (cell < 0 || cell >= cells()) return CardState::Cleared;
  return cells_[static_cast<std::size_t>(cell)].state;
}

int Game::timeLeftMs() const {
  const int left = deal_.shape.limitMs() - (over_ ? endMs_ : now_);
  return left < 0 ? 0 : left;
}

// The exchange leaves events_ empty, so each event is handed out once.
std::vector<GameEvent> Game::takeEvents() { return std::exchange(events_, {}); }

void Game::advanceTo(int atMs) {
  if (over_ || atMs < now_) return;
  // Adding held_ turns game time into real time, the scale runDue works in. If the game ends on
  // the way, now_ must stay at that moment, hence the check that follows.
  runDue(atMs + held_, true, true);
  if (!over_) now_ = atMs;
}

void Game::hold(int forMs) {
  if (over_ || forMs <= 0) return;
  // Runs what is due at this very moment while the clock still counts; inside the hold, a tick or
  // preview end would not run.
  advanceTo(now_);
  if (over_) return;
  // The cover hid the faces: the preview shows them a whole second again once it goes.
  if (!previewDone_) previewEndsMs_ = now_ + kPreviewMs;
  const std::int64_t until = realMs() + forMs;
  runDue(until, true, false);
  // Pins real time to the hold's end even if no flip ended in it. With now_ 5000 and held_ 0, a
  // hold of 300 moves the tick due at 6000 to real time 6300.
  if (!over_) held_ = until - now_;
}

TapOutcome Game::tap(int cell, int atMs) {
  if (cell < 0 || cell >= cells()) return TapOutcome::BadCell;
  if (atMs < now_) return TapOutcome::Late;
  if (over_) return TapOutcome::Over;
  // A flip that ends at atMs is settled before this tap, and a timeout at atMs makes the tap Over.
  runDue(atMs + held_, true, true);
  if (over_) return TapOutcome::Over;
  now_ = atMs;
  if (!previewDone_) return TapOutcome::Preview;
  Cell& c = cells_[static_cast<std::size_t>(cell)];
  switch (c.state) {
    case CardState::Cleared: return TapOutcome::Cleared;
    case CardState::FaceUp: return TapOutcome::FaceUp;
    case CardState::Opening:
    case CardState::Closing: return TapOutcome::Flipping;
    case CardState::FaceDown: break;
  }
  // Only an accepted tap counts; compare() reads a count above 1 as a card seen before.
  ++c.flips;
  startFlip(cell, CardState::Opening);
  return TapOutcome::FlipStarted;
}

std::int64_t Game::nextDueRealMs() const {
  if (over_) return -1;
  std::int64_t next = (!previewDone_ && previewEndsMs_ <= nextTickMs_ ? previewEndsMs_ : nextTickMs_) + held_;
  for (const Cell& c : cells_)
    if ((c.state == CardState::Opening || c.state == CardState::Closing) && c.endsAt < next) next = c.endsAt;
  return next;
}

void Game::runDue(std::int64_t until, bool inclusive, bool clockRuns) {
  constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
  auto due = [&](std::int64_t t) { return t < until || (inclusive && t == until); };
  // Each pass looks everything up again, because one event can start flips that are due in the
  // same call: a mismatch at real time 3000 starts closing flips that end at 3400, before an until
  // of 4000.
  while (!over_) {
    // The next game-clock event and its real time; the preview's end goes first at a tie.
    const bool previewNext = !previewDone_ && previewEndsMs_ <= nextTickMs_;
    std::int64_t clockAt = kNever;
    if (clockRuns) clockAt = (previewNext ? previewEndsMs_ : nextTickMs_) + held_;
    int flipCell = -1;
    for (int i = 0; i < cells(); ++i) {
      const Cell& c = cells_[static_cast<std::size_t>(i)];
      if (c.state != CardState::Opening && c.state != CardState::Closing) continue;
      const Cell* best = flipCell < 0 ? nullptr : &cells_[static_cast<std::size_t>(flipCell)];
      // At equal end times the flip started first wins, so the pairing does not depend on cell
      // numbers.
      if (!best || c.endsAt < best->endsAt || (c.endsAt == best->endsAt && c.order < best->order)) flipCell = i;
    }
    const std::int64_t flipAt = flipCell < 0 ? kNever : cells_[static_cast<std::size_t>(flipCell)].endsAt;

    // The <= puts a clock event before a flip that ends at the same instant, so a timeout beats a
    // last match.
    if (clockAt <= flipAt && clockAt != kNever && due(clockAt)) {
      now_ = static_cast<int>(clockAt - held_);
      if (previewNext) {
        endPreview();
      } else {
        tick();
      }
    } else if (flipCell >= 0 && due(flipAt)) {
      if (clockRuns) {
        now_ = static_cast<int>(flipAt - held_);
      } else {
        // The clock stands, so held_ grows instead of now_. realMs() then equals the flip's end,
        // from which compare() starts the cards turning back.
        held_ = flipAt - now_;
      }
      flipEnded(flipCell);
    } else {
      break;
    }
  }
}

void Game::startFlip(int cell, CardState toward) {
  Cell& c = cells_[static_cast<std::size_t>(cell)];
  c.state = toward;
  c.endsAt = realMs() + kFlipMs;
  c.order = ++flipOrder_;
}

void Game::endPreview() {
  previewDone_ = true;
  for (int i = 0; i < cells(); ++i) startFlip(i, CardState::Closing);
  emit(GameEvent::Kind::PreviewOver);
}

void Game::tick() {
  nextTickMs_ += kTickMs;
  --secondsLeft_;
  // Seconds and score change before emit(), which copies both into the event.
  setScore(score_ - kSecondCost);
  emit(GameEvent::Kind::Tick);
  if (secondsLeft_ <= 0) finish(false, GameEvent::Kind::TimeOut);
}

void Game::flipEnded(int cell) {
  Cell& c = cells_[static_cast<std::size_t>(cell)];
  if (c.state == CardState::Closing) {
    c.state = CardState::FaceDown;
    emit(GameEvent::Kind::Closed, cell);
    return;
  }
  c.state = CardState::FaceUp;
  emit(GameEvent::Kind::Opened, cell);
  selection_.push_back(cell);
  if (selection_.size() == 2) compare();
}

void Game::compare() {
  const int a = selection_[0];
  const int b = selection_[1];
  // Emptied here so that the next card to open starts a new pair.
  selection_.clear();
  if (card(a) == card(b)) {
    setScore(score_ + kPairPoints);
    ++matches_;
    --pairsLeft_;
    cells_[static_cast<std::size_t>(a)].state = CardState::Cleared;
    cells_[static_cast<std::size_t>(b)].state = CardState::Cleared;
    emit(GameEvent::Kind::Matched, a, b);
    if (pairsLeft_ == 0) finish(true, GameEvent::Kind::Won);
    return;
  }
  setScore(score_ - kMismatchCost);
  ++mismatches_;
  // tap() has already counted these flips, so 1 means first seen: counts of 1 and 2 add one wasted
  // flip.
  for (int seen : {a, b})
    if (cells_[static_cast<std::size_t>(seen)].flips > 1) ++wasted_;
  startFlip(a, CardState::Closing);
  startFlip(b, CardState::Closing);
  emit(GameEvent::Kind::Mismatched, a, b);
}

void Game::finish(bool won, GameEvent::Kind kind) {
  // This ends runDue's loop, so flips still running now never finish.
  over_ = true;
  won_ = won;
  endMs_ = now_;
  emit(kind);
}

}  // namespace rules
