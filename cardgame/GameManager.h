// GameManager: the game session. Starts games, runs the one-second countdown that costs time
// and score, pairs the cards the player turns over, scores the result and handles game over
// (result text, sound, "HighScore" statistic, a new deal two seconds later).
//
// Talks to the interface only through its four static events, and to the sound player, the
// backend and the dialogs only through the ports below, which the scene set-up wires. The score
// starts at 100 each game, +20 per matched pair, -2 per mismatch and per unpaused countdown
// second, clamped at 0.
// The countdown counts only uncovered time (see PlayTimer): while anything covers the board it
// neither ticks nor drains the score, and the board takes no taps.
// One instance per scene (a later duplicate destroys its own object). Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cardgame/PlayTimer.h"
#include "core/Difficulty.h"
#include "core/GameData.h"
#include "core/GameEnums.h"
#include "runtime/Component.h"
#include "runtime/Event.h"
#include "runtime/Handle.h"

class UICard;
class MemoryCardGame;

class GameManager : public rt::Component {
 public:
  using CardList = std::vector<rt::Handle<UICard>>;

  static constexpr const char* COUNTDOWN_TASK = "CountDownTimer";

  // (the two selected views, isMatch); the board subscribes.
  static inline rt::Event<const CardList&, bool> onCardMatchEvent;
  // (gameTimer, seconds left), at every deal and every countdown second, also while paused.
  static inline rt::Event<float, float> onTimerTickEvent;
  static inline rt::Event<float> onScoreUpdateEvent;
  static inline rt::Event<const std::string&> onStatusUpdateEvent;

  // The live session, or null.
  static GameManager* instance() { return instance_.get(); }

  // --- set-up values ---
  rt::Handle<MemoryCardGame> memoryCardGame;
  int gameTimer = 45;  // REQUIRES: >= 1
  // Whether anything covers the board; wired by the scene set-up (empty: never covered).
  PlayTimer::CoverQuery boardCovered;

  // --- ports, wired by the scene set-up before the session is enabled ---
  // Plays a sound effect (match, mismatch, win, loss); empty plays nothing.
  std::function<void(AudioClips clip)> playEffect;
  // Submits the game's result ("HighScore", score); fire and forget. Empty logs it instead.
  std::function<void(const std::string& statisticName, int value)> submitStatistic;
  // Shows a game notification as a toast; empty logs it instead.
  std::function<void(const std::string& message, float showDuration)> showToast;
  // The backend's set-up-complete event: a second after it a game starts. Null: never.
  // REQUIRES: outlives the session.
  rt::Event<bool>* backendSetupComplete = nullptr;
  // The data asset (avatars, store ids), filled in by the scene set-up.
  const GameData& gameData() const { return gameData_; }
  void setGameData(GameData data) { gameData_ = std::move(data); }

  // The board size, countdown and high-score statistic of the next deal (the current game
  // keeps its own). Until the first call every game is the scene set-up's (Normal).
  void SetDifficulty(Difficulty difficulty) { nextDifficulty_ = difficulty; }
  // The current (last dealt) game's difficulty and the statistic its score goes to.
  Difficulty difficulty() const { return difficulty_; }
  const std::string& highScoreStatistic() const { return highScoreStatistic_; }

  bool gameOver() const { return gameOver_; }
  bool gamePaused() const { return gamePaused_; }
  int curGameTimer() const { return curGameTimer_; }
  int score() const { return score_; }
  const CardList& selectedCards() const { return selectedCards_; }
  bool covered() const { return boardCovered && boardCovered(); }
  // A tap may turn a card: the game runs, is not paused and nothing covers the board.
  bool takesTaps() const { return !gameOver_ && !gamePaused_ && !covered(); }

  // Abandons the current game without an event or statistic (flips and the selection are
  // dropped, so nothing scores until the next deal); a new one starts a second later.
  void RestartGame();
  void PauseGame() { gamePaused_ = true; }
  void ResumeGame() { gamePaused_ = false; }
  // Starts a game now: score 100, empty status, a fresh deal, the countdown.
  void PlayGame();

  // Handlers (public so that the scene set-up and tests can drive them directly).
  void onBackendSetupCompleteEvent(bool success);
  void onGameNotification(const std::string& message);
  void onCardSelected(UICard* card);
  void onGameOver(bool won, double timeTaken);

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  void setScore(int value);
  void effect(AudioClips clip) const;
  void schedulePlayGame(float delay);
  bool countDownStep();
  void applyNextDifficulty();

  static inline rt::Handle<GameManager> instance_;

  GameData gameData_;
  int curGameTimer_ = 0;
  bool gameOver_ = false;
  bool gamePaused_ = false;
  CardList selectedCards_;
  int score_ = 0;
  std::optional<Difficulty> nextDifficulty_;
  Difficulty difficulty_ = Difficulty::Normal;
  std::string highScoreStatistic_ = RulesFor(Difficulty::Normal).highScoreStatistic;
  std::vector<rt::Subscription> subscriptions_;
};
