// Game session: countdown task, pairing and scoring, game over and restart.
//
// Delayed starts of a new game go through one named call ("PlayGame"), so that a restart
// during the two seconds after a game over replaces the pending deal instead of adding a
// second one.
#include "cardgame/GameManager.h"

#include <algorithm>

#include "cardgame/MemoryCardGame.h"
#include "cardgame/UICard.h"
#include "core/Game.h"
#include "runtime/Format.h"
#include "runtime/Log.h"
#include "runtime/SceneObject.h"

namespace {
// Runs the game session on events and named delayed calls. The end of backend set-up schedules
// PlayGame, which resets the score, applies a waiting difficulty, deals and starts the countdown.
// Card picks then arrive as events and are compared in pairs. When time runs out the manager only
// tells the board; the closing work is done when the game-over event arrives, and that schedules
// the next deal.
constexpr const char* kPlayGameCall = "PlayGame";
constexpr const char* kNewGameStatusCall = "StatusStartingNewGame";
}  // namespace

void GameManager::awake() {
  if (instance_ && instance_.get() != this) {
    // A second manager removes itself, and the first stays the instance.
    sceneObject().destroy();
    return;
  }
  instance_ = this;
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
  // A duplicate destroyed by awake must not clear the pointer to the real instance.
  if (instance_.get() == this) instance_.reset();
}

void GameManager::setScore(int value) {
  score_ = std::max(value, 0);
  onScoreUpdateEvent.raise(static_cast<float>(score_));
}

void GameManager::effect(AudioClips clip) const {
  if (playEffect) playEffect(clip);
}

void GameManager::schedulePlayGame(float delay) {
  invoke(kPlayGameCall, delay, [this] { PlayGame(); });
}

void GameManager::PlayGame() {
  // When PlayGame is called directly, a deal still pending would otherwise restart the new game
  // moments later.
  cancelInvoke(kPlayGameCall);
  setScore(100);
  gameOver_ = false;
  selectedCards_.clear();
  onStatusUpdateEvent.raise("");
  // Must come before the deal and the timer set-up, since it can change both the grid size and
  // gameTimer.
  applyNextDifficulty();
  auto* board = memoryCardGame.get();
  if (!board || !board->PlayNewGame()) return;  // a failed deal starts no countdown
  curGameTimer_ = gameTimer;
  // The new deal shows the full time at once, not the last game's value until the first tick.
  onTimerTickEvent.raise(static_cast<float>(gameTimer), static_cast<float>(curGameTimer_));
  PlayTimer::start(*this, COUNTDOWN_TASK, 1.0f, [this] { return covered(); }, [this] { return countDownStep(); });
}

void GameManager::applyNextDifficulty() {
  if (!nextDifficulty_) return;
  const DifficultyRules rules = RulesFor(*nextDifficulty_);
  auto* board = memoryCardGame.get();
  // If the board refuses the grid, the old rules stay whole and the request is kept for the next
  // PlayGame.
  if (board && !board->SetGridSize({static_cast<float>(rules.columns), static_cast<float>(rules.rows)})) return;
  difficulty_ = *nextDifficulty_;
  highScoreStatistic_ = rules.highScoreStatistic;
  gameTimer = rules.seconds;
  nextDifficulty_.reset();
}

bool GameManager::countDownStep() {
  if (!gamePaused_) {
    --curGameTimer_;
    // Each unpaused second costs 2 points: with no cards picked, 45 seconds take the score from
    // 100 to 10.
    setScore(score_ - 2);
  }
  onTimerTickEvent.raise(static_cast<float>(gameTimer), static_cast<float>(curGameTimer_));
  // Tests for exactly zero after the decrement, so gameTimer must start at 1 or more.
  if (curGameTimer_ == 0) {
    if (auto* board = memoryCardGame.get()) board->OnTimeOut(static_cast<double>(gameTimer));
    return false;
  }
  return true;
}

void GameManager::onCardSelected(UICard* card) {
  if (card) selectedCards_.emplace_back(card);
  // One card waits here for its partner. Picks made after a game over are not compared, and
  // PlayGame clears them.
  if (selectedCards_.size() != 2 || gameOver_) return;
  auto* first = selectedCards_[0].get();
  auto* second = selectedCards_[1].get();
  if (!first || !second) {  // a view went away with its scene; nothing to compare
    selectedCards_.clear();
    return;
  }
  const bool isMatch = first->card().CompareTo(second->card()) == 0;
  if (!isMatch) {
    effect(AudioClips::WrongTap);
    setScore(score_ - 2);
  } else {
    setScore(score_ + 20);
    effect(AudioClips::Slide);
  }
  // Raised after the score change, so a listener that ends the game from here submits a total
  // including this pair.
  onCardMatchEvent.raise(selectedCards_, isMatch);
  selectedCards_.clear();
}

void GameManager::onGameOver(bool won, double timeTaken) {
  effect(won ? AudioClips::LevelWin : AudioClips::LevelLose);
  gameOver_ = true;
  selectedCards_.clear();
  stopTask(COUNTDOWN_TASK);
  onStatusUpdateEvent.raise(won ? std::string("You Won")
                                : std::string("You Lost") + " Time Taken " + rt::str(timeTaken));
  if (submitStatistic) {
    // The score is sent now because PlayGame puts it back to 100 two seconds later.
    submitStatistic(highScoreStatistic_, score_);
  } else {
    rt::Log::info("SubmitStatistic (no backend) : " + highScoreStatistic_ + " " + rt::str(score_));
  }
  invoke(kNewGameStatusCall, 1.0f, [] { onStatusUpdateEvent.raise("Starting new Game"); });
  schedulePlayGame(2.0f);
}

void GameManager::RestartGame() {
  gameOver_ = false;
  selectedCards_.clear();
  stopTask(COUNTDOWN_TASK);
  // The pending deal is replaced by name below, but this message has its own name and would still
  // appear after the restart text.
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
