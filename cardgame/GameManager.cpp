// Game session: the deal, the model's clock and its events, game over and restart.
//
// Delayed starts of a new game go through one named call ("PlayGame"), so that a restart
// during the two seconds after a game over replaces the pending deal instead of adding a
// second one.
#include "cardgame/GameManager.h"

#include <algorithm>
#include <cmath>

#include "cardgame/KeptGame.h"
#include "cardgame/MemoryCardGame.h"
#include "cardgame/UICard.h"
#include "core/Game.h"
#include "runtime/Format.h"
#include "runtime/Log.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"

namespace {
constexpr const char* kPlayGameCall = "PlayGame";
constexpr const char* kNewGameStatusCall = "StatusStartingNewGame";
// Real time a resumed game holds its clock before it shows: every flip the kill caught ends in
// it, as it would have while the app was gone (a flip takes kFlipMs, a pair two of them).
constexpr int kResumeSettleMs = 1000;
}  // namespace

void GameManager::awake() {
  if (instance_ && instance_.get() != this) {
    sceneObject().destroy();
    return;
  }
  instance_ = this;
  if (stateRegistry) {
    gameSection_ = stateRegistry->provide([this]() -> std::optional<GameState> {
      if (!game_) return std::nullopt;
      return gameState();
    });
    cardsSection_ = stateRegistry->provide([this] { return cardsState(); });
  }
}

void GameManager::onEnable() {
  // Dropping old subscriptions first keeps a repeated enable from handling each event twice.
  subscriptions_.clear();
  if (backendSetupComplete)
    subscriptions_.push_back(
        backendSetupComplete->add([this](bool success) { onBackendSetupCompleteEvent(success); }));
  subscriptions_.push_back(
      Game::onGameNotificationEvent.add([this](const std::string& m) { onGameNotification(m); }));
  subscriptions_.push_back(UICard::onCardSelectedEvent.add([this](UICard* c) { onCardSelected(c); }));
  subscriptions_.push_back(MemoryCardGame::onGameOverEvent.add(
      [this](bool won, double timeTaken) { onGameOver(won, timeTaken); }));
}

void GameManager::onDisable() { subscriptions_.clear(); }

void GameManager::onDestroy() {
  if (instance_.get() != this) return;
  gameSection_.reset();
  cardsSection_.reset();
  instance_.reset();
  if (auto* rt = rt::Runtime::currentOrNull()) rt->pauseState().setPaused(false);
}

bool GameManager::gamePaused() const { return runtime().pauseState().pausedByPlayer(); }
bool GameManager::covered() const { return runtime().pauseState().covered(); }
bool GameManager::takesTaps() const { return !gameOver_ && !runtime().pauseState().paused() && !peeking_; }
void GameManager::PauseGame() { runtime().pauseState().setPaused(true); }
void GameManager::ResumeGame() { runtime().pauseState().setPaused(false); }

void GameManager::setScore(int value) {
  score_ = std::max(value, 0);
  onScoreUpdateEvent.raise(static_cast<float>(score_));
}

void GameManager::effect(AudioClips clip) const {
  if (playEffect) playEffect(clip);
}

void GameManager::judged(const CardList& pair, bool isMatch, int points) {
  streak_ = isMatch ? streak_ + 1 : 0;
  if (pairJudged) pairJudged(pair, isMatch, points, streak_);
}

void GameManager::schedulePlayGame(float delay) {
  invoke(kPlayGameCall, delay, [this] { PlayGame(); });
}

void GameManager::PlayGame() {
  if (!firstDealDone_) {
    firstDealDone_ = true;
    if (resumeKept()) return;
  }
  cancelInvoke(kPlayGameCall);
  stopTask(COUNTDOWN_TASK);
  endReplay();
  setScore(100);
  streak_ = 0;
  gameOver_ = false;
  selectedCards_.clear();
  onStatusUpdateEvent.raise("");
  const bool given = nextDeal_.has_value();
  if (given) nextDifficulty_ = nextDeal_->board;
  applyNextDifficulty();
  game_.reset();
  log_ = {};
  peeking_ = peekWaiting_ = false;
  signedDeal_.reset();
  auto* board = memoryCardGame.get();
  if (!board) return;

  // The three boards deal as the server does; any other grid (a developer's) is practice.
  const rules::BoardRules shape{static_cast<int>(board->gridSize.x), static_cast<int>(board->gridSize.y), gameTimer};
  const bool standard = shape == rules::BoardFor(difficulty_);
  if (given) {
    signedDeal_.swap(nextDeal_);
  } else if (standard && takeDeal) {
    signedDeal_ = takeDeal(difficulty_);
  }
  if (signedDeal_ && (!standard || signedDeal_->board != difficulty_)) signedDeal_.reset();
  seed_ = signedDeal_ ? signedDeal_->seed : board->NextLocalSeed();
  rules::Deal cards = standard ? rules::DealFor(seed_, difficulty_) : rules::DealFor(seed_, shape);
  rt::Handle<GameManager> self(this);
  if (!deal(cards, [self](int cell) { return self && self->tapCell(cell); }))
    signedDeal_.reset();
  else
    keep();
}

bool GameManager::deal(const rules::Deal& cards, std::function<bool(int)> onTap) {
  auto* board = memoryCardGame.get();
  if (!board || !board->PlayNewGame(cards, std::move(onTap))) return false;  // no countdown then
  game_.emplace(cards);
  curGameTimer_ = gameTimer;
  // The new deal shows the full time at once, not the last game's value until the first tick.
  onTimerTickEvent.raise(static_cast<float>(gameTimer), static_cast<float>(curGameTimer_));
  lastStep_ = runtime().clock().time();
  playedSeconds_ = realSeconds_ = tickPhase_ = 0;
  startTask(COUNTDOWN_TASK, 0.0f, [this]() -> std::optional<float> {
    if (!clockStep()) return std::nullopt;
    return 0.0f;
  });
  return true;
}

bool GameManager::PlayReplay(std::uint64_t seed, Difficulty board, const rules::MoveLog& log) {
  const rules::ReplayResult check = rules::Replay(seed, board, log);
  if (!check.legal) {
    rt::Log::error("PlayReplay: the log does not replay (" + check.fault + ")");
    return false;
  }
  RestartGame();  // the game in play is abandoned, as by a restart
  cancelInvoke(kPlayGameCall);
  nextDifficulty_ = board;
  applyNextDifficulty();
  if (difficulty_ != board) return false;
  seed_ = seed;
  signedDeal_.reset();
  replay_.emplace(log);
  onStatusUpdateEvent.raise("Replay");
  onReplayEvent.raise(true);
  // The player's taps are refused: the replay's own reach the views through replayTapped.
  if (!deal(rules::DealFor(seed, board), [](int) { return false; })) {
    endReplay();
    return false;
  }
  return true;
}

void GameManager::SkipReplay() {
  if (!replay_ || !game_ || gameOver_) return;
  replay_->skip(*game_, [this](int cell) { replayTapped(cell); });
  runEvents();
}

void GameManager::replayStep(double dt) {
  const int before = toMs(realSeconds_ - dt);
  const int ms = toMs(realSeconds_) - before;
  // The pause window stops the replay where it is.
  if (!gamePaused() && ms > 0) replay_->play(*game_, ms, [this](int cell) { replayTapped(cell); });
  runEvents();
}

void GameManager::replayTapped(int cell) {
  auto* board = memoryCardGame.get();
  if (UICard* view = board ? board->cardAt(cell) : nullptr) view->TurnFaceUp();
  log_.taps.push_back({cell, game_->nowMs()});
}

void GameManager::endReplay() {
  if (!replay_) return;
  replay_.reset();
  onReplayEvent.raise(false);
}

void GameManager::keep() {
  if (!keepGame || !game_ || gameOver_ || game_->over() || replay_) return;  // a replay is not the player's
  if (game_->shape() != rules::BoardFor(difficulty_)) return;  // a developer's grid
  keepGame(KeptGame{difficulty_, seed_, signedDeal_, moveLog()}.toJson().dump());
  keptAt_ = realSeconds_;
}

void GameManager::forget() {
  if (keepGame) keepGame("");
}

bool GameManager::resumeKept() {
  const std::string text = keptGame ? keptGame() : std::string();
  if (text.empty()) return false;
  std::string why = "it does not play on its deal";
  auto kept = KeptGame::fromJson(nlohmann::json::parse(text, nullptr, false), &why);
  std::optional<rules::Game> game = kept ? kept->replay() : std::nullopt;
  auto* board = memoryCardGame.get();
  if (game) {
    // The kept game's board now; a board chosen for the next deal still comes after it.
    const std::optional<Difficulty> chosen = nextDifficulty_;
    nextDifficulty_ = kept->board;
    applyNextDifficulty();
    if (chosen && *chosen != difficulty_) nextDifficulty_ = chosen;
  }
  if (!game || !board || difficulty_ != kept->board) {
    rt::Log::info("ResumeKept : the kept game is dropped, " + why);
    forget();
    return false;
  }
  rules::MoveLog log = kept->log;
  // The hold starts after the last tap's time, as every hold does (the log's order at a tie).
  if (!log.taps.empty() && log.taps.back().atMs >= game->nowMs()) game->advanceTo(log.taps.back().atMs + 1);
  if (!log.holds.empty() && log.holds.back().atMs == game->nowMs()) {
    log.holds.back().forMs += kResumeSettleMs;
  } else {
    log.holds.push_back({game->nowMs(), kResumeSettleMs});
  }
  game->hold(kResumeSettleMs);
  game->takeEvents();
  const rules::Deal cards = rules::DealFor(kept->seed, kept->board);
  rt::Handle<GameManager> self(this);
  if (game->over() || !board->PlayNewGame(cards, [self](int cell) { return self && self->tapCell(cell); })) {
    rt::Log::info("ResumeKept : the kept game had ended");
    forget();
    return false;
  }
  selectedCards_.clear();
  for (int cell = 0; cell < game->cells(); ++cell) {
    const rules::CardState state = game->cardState(cell);
    if (state == rules::CardState::Cleared) board->ClearCell(cell);
    if (state == rules::CardState::FaceDown)
      if (UICard* view = board->cardAt(cell)) view->ShowFaceDown();
  }
  for (int cell : game->selection()) selectedCards_.emplace_back(board->cardAt(cell));

  cancelInvoke(kPlayGameCall);
  stopTask(COUNTDOWN_TASK);
  gameOver_ = false;
  streak_ = 0;
  onStatusUpdateEvent.raise("");
  seed_ = kept->seed;
  signedDeal_ = kept->deal;
  log_ = std::move(log);
  game_.emplace(std::move(*game));
  curGameTimer_ = game_->secondsLeft();
  setScore(game_->score());
  onTimerTickEvent.raise(static_cast<float>(gameTimer), static_cast<float>(curGameTimer_));
  lastStep_ = runtime().clock().time();
  playedSeconds_ = tickPhase_ = game_->nowMs() / 1000.0;
  realSeconds_ = static_cast<double>(game_->realMs()) / 1000.0;
  // It waits for its player; the preview, if the kill caught it, starts its second again.
  PauseGame();
  startTask(COUNTDOWN_TASK, 0.0f, [this]() -> std::optional<float> {
    if (!clockStep()) return std::nullopt;
    return 0.0f;
  });
  keep();
  rt::Log::info("ResumeKept : " + std::string(rules::BoardName(difficulty_)) + " at " + rt::str(game_->nowMs()) +
                " ms, " + rt::str(curGameTimer_) + " s left, score " + rt::str(score_));
  if (showRestored) showRestored();
  return true;
}

void GameManager::PlayDeal(SignedDeal deal) {
  cancelInvoke(kNewGameStatusCall);
  nextDeal_ = std::move(deal);
  PlayGame();
}

void GameManager::RequestDailyDeal() {
  if (requestDailyDeal) {
    requestDailyDeal(difficulty_);
  } else {
    rt::Log::info("RequestDailyDeal (no backend) : " + std::string(rules::BoardName(difficulty_)));
  }
}

void GameManager::applyNextDifficulty() {
  if (!nextDifficulty_) return;
  const DifficultyRules rules = RulesFor(*nextDifficulty_);
  auto* board = memoryCardGame.get();
  if (board && !board->SetGridSize({static_cast<float>(rules.columns), static_cast<float>(rules.rows)})) return;
  if (board) board->SetTurnsInPortrait(rules.turnsInPortrait);
  difficulty_ = *nextDifficulty_;
  highScoreStatistic_ = rules.highScoreStatistic;
  gameTimer = rules.seconds;
  nextDifficulty_.reset();
}

int GameManager::toMs(double seconds) {
  // A microsecond of slack keeps a tick on its frame: 60 frames of 1/60 s come out a hair
  // off a whole second.
  return static_cast<int>(std::floor(seconds * 1000.0 + 1e-3));
}

bool GameManager::clockStep() {
  if (!game_ || gameOver_) return false;
  const double now = runtime().clock().time();
  const double dt = std::max(0.0, now - lastStep_);
  lastStep_ = now;
  realSeconds_ += dt;
  if (replay_) {
    replayStep(dt);
    return !gameOver_ && !game_->over();
  }
  const rt::PauseState& pause = runtime().pauseState();
  if (peekWaiting_ && !pause.paused()) {
    // The peek starts at the clock's time now, after the last tap's (a hold comes first at a tie).
    int at = game_->nowMs();
    if (!log_.taps.empty() && log_.taps.back().atMs >= at) {
      at = log_.taps.back().atMs + 1;
      playedSeconds_ = std::max(playedSeconds_, at / 1000.0);
      game_->advanceTo(at);
    }
    peekWaiting_ = false;
    if (!game_->over() && !game_->previewing()) {
      peeking_ = true;
      log_.peeks.push_back(game_->nowMs());
      game_->countPeek();
      onPeekEvent.raise(true);
    }
  }
  const bool isCovered = pause.covered() || peeking_;
  if (!isCovered && !pause.pausedByPlayer()) {
    playedSeconds_ += dt;
    tickPhase_ += dt;
    game_->advanceTo(toMs(playedSeconds_));
  } else {
    int at = game_->nowMs();
    if (!log_.taps.empty() && log_.taps.back().atMs >= at) {
      // A hold starts after the last tap's time (the log puts a hold first at a tie).
      at = log_.taps.back().atMs + 1;
      playedSeconds_ = std::max(playedSeconds_, at / 1000.0);
      game_->advanceTo(at);
    }
    const int forMs = toMs(realSeconds_) - static_cast<int>(game_->realMs());
    if (forMs > 0 && !game_->over()) {
      recordHold(game_->nowMs(), forMs);
      game_->hold(forMs);
    }
    // The peek ends once its hold has lasted its second (the replay asks that much of it).
    if (peeking_ && (game_->over() || (!log_.peeks.empty() && !log_.holds.empty() &&
                                       log_.holds.back().atMs == log_.peeks.back() &&
                                       log_.holds.back().forMs >= rules::kPeekMs))) {
      peeking_ = false;
      onPeekEvent.raise(false);
    }
    if (!isCovered) {
      // Paused in plain sight: the countdown still shows its (unchanged) seconds.
      const int before = toMs(tickPhase_) / 1000;
      tickPhase_ += dt;
      for (int s = before; s < toMs(tickPhase_) / 1000; ++s)
        onTimerTickEvent.raise(static_cast<float>(gameTimer), static_cast<float>(curGameTimer_));
    }
  }
  runEvents();
  if (gameOver_ || !game_ || game_->over()) return false;
  if (realSeconds_ - keptAt_ >= 1.0) keep();
  if (!isCovered && !pause.pausedByPlayer()) {
    const std::int64_t due = game_->nextDueRealMs();
    if (due >= 0) runtime().frames().wakeAt(now + static_cast<double>(due - game_->realMs()) / 1000.0);
  }
  return true;
}

bool GameManager::CanPeek() const {
  return game_ && !gameOver_ && !game_->over() && !game_->previewing() && !replay_ && !peeking_ && !peekWaiting_;
}

bool GameManager::Peek() {
  if (!CanPeek()) return false;
  peekWaiting_ = true;
  runtime().frames().wakeAt(runtime().clock().time());
  return true;
}

void GameManager::recordHold(int atMs, int forMs) {
  if (!log_.holds.empty() && log_.holds.back().atMs == atMs) {
    log_.holds.back().forMs += forMs;
  } else {
    log_.holds.push_back({atMs, forMs});
  }
}

rules::MoveLog GameManager::moveLog() const {
  rules::MoveLog log = log_;
  if (game_) log.endMs = game_->over() ? game_->endMs() : game_->nowMs();
  return log;
}

bool GameManager::tapCell(int cell) {
  if (!game_ || game_->over() || !takesTaps()) return false;
  // Everything due at the last step's time has run: the tap comes after it, as in a replay.
  const int at = game_->nowMs();
  if (game_->tap(cell, at) != rules::TapOutcome::FlipStarted) return false;
  log_.taps.push_back({cell, at});
  keep();
  return true;
}

void GameManager::runEvents() {
  if (!game_) return;
  auto* board = memoryCardGame.get();
  auto view = [board](int cell) { return rt::Handle<UICard>(board ? board->cardAt(cell) : nullptr); };
  using Kind = rules::GameEvent::Kind;
  bool changed = false;
  for (const rules::GameEvent& e : game_->takeEvents()) {
    changed = changed || e.kind == Kind::Tick || e.kind == Kind::Matched || e.kind == Kind::Mismatched;
    switch (e.kind) {
      case Kind::PreviewOver:
        if (board) board->ForceTurnCardsBack();
        break;
      case Kind::Tick:
        curGameTimer_ = e.secondsLeft;
        setScore(e.score);
        onTimerTickEvent.raise(static_cast<float>(gameTimer), static_cast<float>(curGameTimer_));
        break;
      case Kind::Opened:
        selectedCards_.push_back(view(e.cell));
        break;
      case Kind::Matched:
      case Kind::Mismatched: {
        const bool isMatch = e.kind == Kind::Matched;
        const CardList pair{view(e.cell), view(e.other)};
        const int points = e.score - score_;
        if (!isMatch) {
          effect(AudioClips::WrongTap);
          setScore(e.score);
        } else {
          setScore(e.score);
          effect(AudioClips::Slide);
        }
        // Before the board's own handling, which at the last pair ends the game.
        judged(pair, isMatch, points);
        // The board fades or turns back the pair; at the last pair it raises the game over.
        onCardMatchEvent.raise(pair, isMatch);
        selectedCards_.clear();
        break;
      }
      case Kind::TimeOut:
        if (board) board->OnTimeOut(static_cast<double>(gameTimer));
        break;
      case Kind::Closed:
      case Kind::Won:
        break;
    }
    if (gameOver_) break;
  }
  if (changed) keep();
}

void GameManager::onCardSelected(UICard* card) {
  // While a game runs, its model pairs the cards at the ends of their flips.
  if (game_ && !gameOver_) return;
  if (card) selectedCards_.emplace_back(card);
  if (selectedCards_.size() != 2 || gameOver_) return;
  auto* first = selectedCards_[0].get();
  auto* second = selectedCards_[1].get();
  if (!first || !second) {  // a view went away with its scene; nothing to compare
    selectedCards_.clear();
    return;
  }
  const bool isMatch = first->card().CompareTo(second->card()) == 0;
  const int before = score_;
  if (!isMatch) {
    effect(AudioClips::WrongTap);
    setScore(score_ - 2);
  } else {
    setScore(score_ + 20);
    effect(AudioClips::Slide);
  }
  judged(selectedCards_, isMatch, score_ - before);
  onCardMatchEvent.raise(selectedCards_, isMatch);
  selectedCards_.clear();
}

void GameManager::onGameOver(bool won, double timeTaken) {
  effect(won ? AudioClips::LevelWin : AudioClips::LevelLose);
  gameOver_ = true;
  forget();
  selectedCards_.clear();
  stopTask(COUNTDOWN_TASK);
  onStatusUpdateEvent.raise(won ? std::string("You Won")
                                : std::string("You Lost") + " Time Taken " + rt::str(timeTaken));
  if (replay_) {
    rt::Log::info("Replay over : " + rt::str(score_));
  } else if (submitGame && game_ && game_->over()) {
    const FinishedGame finished{difficulty_, seed_, signedDeal_, moveLog(), rules::ResultOf(*game_)};
    submitGame(highScoreStatistic_, score_, finished);
  } else if (submitStatistic) {
    submitStatistic(highScoreStatistic_, score_);
  } else {
    rt::Log::info("SubmitStatistic (no backend) : " + highScoreStatistic_ + " " + rt::str(score_));
  }
  invoke(kNewGameStatusCall, 1.0f, [] { onStatusUpdateEvent.raise("Starting new Game"); });
  schedulePlayGame(2.0f);
}

void GameManager::RestartGame() {
  forget();
  gameOver_ = false;
  streak_ = 0;
  selectedCards_.clear();
  game_.reset();
  log_ = {};
  peeking_ = peekWaiting_ = false;
  endReplay();
  stopTask(COUNTDOWN_TASK);
  cancelInvoke(kNewGameStatusCall);
  if (auto* board = memoryCardGame.get()) board->ResetGame();
  onStatusUpdateEvent.raise("Restaring the Game");
  schedulePlayGame(1.0f);
}

// The success flag is ignored, so a game also starts after a failed set-up.
void GameManager::onBackendSetupCompleteEvent(bool) { schedulePlayGame(1.0f); }

void GameManager::onGameNotification(const std::string& message) {
  constexpr float kToastDuration = 3.0f;
  if (showToast) {
    showToast(message, kToastDuration);
  } else {
    rt::Log::info("ShowToastMessage (no dialog) : " + message + " " + rt::str(kToastDuration));
  }
}

void to_json(nlohmann::json& out, const GameState& g) {
  out = {{"seed", std::to_string(g.seed)}, {"board", g.board},     {"practice", g.practice}, {"gameId", g.gameId},
         {"daily", g.daily},               {"clockMs", g.clockMs}, {"over", g.over},         {"won", g.won},
         {"replay", g.replay},             {"peeks", g.peeks},     {"peeking", g.peeking},   {"log", g.log}};
}

void to_json(nlohmann::json& out, const CardsState& c) {
  out = nlohmann::json::array();
  for (const auto& card : c.cards)
    out.push_back({{"cell", card.cell}, {"name", card.name}, {"faceDown", card.faceDown}, {"picture", card.picture}});
}

GameState GameManager::gameState() const {
  // REQUIRES: a game (game_).
  return GameState{seed_,
                   std::string(rules::BoardName(difficulty())),
                   practice(),
                   signedDeal_ ? signedDeal_->gameId : std::string(),
                   signedDeal_ ? signedDeal_->daily : std::string(),
                   game_->nowMs(),
                   game_->over(),
                   game_->won(),
                   replaying(),
                   game_->peeks(),
                   peeking(),
                   moveLog().toJson()};
}

CardsState GameManager::cardsState() const {
  CardsState out;
  auto* board = memoryCardGame.get();
  if (!board) return out;
  for (const auto& handle : board->uiGameCards())
    if (auto* view = handle.get())
      out.cards.push_back({board->cellOf(*view), view->sceneObject().name(), view->cardFoldedDown(), view->pictureSprite()});
  std::sort(out.cards.begin(), out.cards.end(), [](const auto& a, const auto& c) { return a.cell < c.cell; });
  return out;
}
