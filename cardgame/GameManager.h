// GameManager: the game session. Starts games, runs the one-second countdown that costs time
// and score, pairs the cards the player turns over, scores the result and handles game over
// (result text, sound, "HighScore" statistic, a new deal two seconds later).
//
// Talks to the interface only through its four static events, and to the sound player, the
// backend and the dialogs only through the ports below, which the scene set-up wires. The score
// starts at 100 each game, +20 per matched pair, -2 per mismatch and per unpaused countdown
// second, clamped at 0.
// The rules are the model's (rules::Game): every deal is made from a seed (a signed deal the
// backend holds, else a local seed, and the game is practice), every tap on the board is
// forwarded to the model, which decides; the views only animate what it decided. A per-frame
// task ("CountDownTimer") runs the model's clock: a frame counts as game time unless something
// covers the board or the game is paused, when it is a hold (the clock stands still, flips run
// on). The preview's end, the countdown seconds and the comparisons come from the model's
// events. Every accepted tap and every hold is recorded in the game's move log, which goes with
// the statistic at game over. Pause and cover are the runtime's paused state (rt::PauseState):
// the player's pause is PauseGame/ResumeGame, the cover is the query the scene set-up wires
// there. The clock task itself runs on while paused, since a paused frame is a hold it records.
// A tap is stamped with the game clock of the last frame step, when everything due then has
// already run, as the model's tap expects; a hold always starts after the last tap's time.
// One instance per scene (a later duplicate destroys its own object). Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cardgame/FinishedGame.h"
#include "cardgame/PlayTimer.h"
#include "cardgame/SignedDeal.h"
#include "cardgame/rules/Game.h"
#include "cardgame/rules/LogPlayer.h"
#include "core/Difficulty.h"
#include "core/GameData.h"
#include "core/GameEnums.h"
#include "core/StateRegistry.h"
#include "runtime/Component.h"
#include "runtime/Event.h"
#include "runtime/Handle.h"

class UICard;
class MemoryCardGame;

// STATE "game": the game in play (or the last one, until the next deal): its deal and its
// move log. Null before the first deal.
struct GameState {
  static constexpr const char* kName = "game";
  std::uint64_t seed = 0;
  std::string board;
  bool practice = false;
  std::string gameId, daily;
  int clockMs = 0;
  bool over = false, won = false, replay = false;
  int peeks = 0;
  bool peeking = false;
  nlohmann::json log;
};
void to_json(nlohmann::json& out, const GameState& g);

// STATE "cards": the board's card views by cell, each with its name, side and picture.
struct CardsState {
  static constexpr const char* kName = "cards";
  struct Card {
    int cell = 0;
    std::string name;
    bool faceDown = false;
    std::string picture;
  };
  std::vector<Card> cards;
};
void to_json(nlohmann::json& out, const CardsState& c);

class GameManager : public rt::Component {
 public:
  using CardList = std::vector<rt::Handle<UICard>>;

  static constexpr const char* COUNTDOWN_TASK = "CountDownTimer";

  // (the two selected views, isMatch); the board subscribes.
  static inline rt::Event<GameManager, const CardList&, bool> onCardMatchEvent;
  // (gameTimer, seconds left), at every deal and every countdown second, also while paused.
  static inline rt::Event<GameManager, float, float> onTimerTickEvent;
  static inline rt::Event<GameManager, float> onScoreUpdateEvent;
  static inline rt::Event<GameManager, const std::string&> onStatusUpdateEvent;

  // The live session, or null.
  static GameManager* instance() { return instance_.get(); }

  // --- set-up values ---
  rt::Handle<MemoryCardGame> memoryCardGame;
  int gameTimer = 45;  // REQUIRES: >= 1
  // The STATE record the live session provides "game" and "cards" to; none: nowhere.
  state::Registry* stateRegistry = nullptr;

  // --- ports, wired by the scene set-up before the session is enabled ---
  // Plays a sound effect (match, mismatch, win, loss); empty plays nothing.
  std::function<void(AudioClips clip)> playEffect;
  // Submits the game's result ("HighScore", score); fire and forget. Empty logs it instead.
  std::function<void(const std::string& statisticName, int value)> submitStatistic;
  // At game over, when set, instead of submitStatistic: the statistic with the finished game
  // (its deal and move log) for the server to replay. Fire and forget.
  std::function<void(const std::string& statisticName, int value, const FinishedGame& game)> submitGame;
  // A signed deal for the board that the backend already holds (prefetched, or from the offline
  // batch), taken for the next deal; empty (or an empty port): a local seed, practice.
  std::function<std::optional<SignedDeal>(Difficulty board)> takeDeal;
  // Asks for the day's deal of a board (the Daily button); the answer comes back through
  // PlayDeal. Empty: there is no daily deal to ask for.
  std::function<void(Difficulty board)> requestDailyDeal;
  // Keeps the game in play across a kill: called with its KeptGame JSON at the deal, at every
  // accepted tap, countdown second and comparison, and every second of real time besides;
  // with "" when there is no game to keep (it ended or was abandoned). Empty: nothing kept.
  std::function<void(const std::string& kept)> keepGame;
  // What keepGame last kept ("" for nothing); read once, for the run's first deal.
  std::function<std::string()> keptGame;
  // A kept game came back: it waits, paused, for its player (the interface shows its pause
  // window). Empty: it just waits.
  std::function<void()> showRestored;
  // A pair was judged: (the two views, isMatch, the points it gave or cost, the streak after
  // it). For feedback only; empty: nothing.
  std::function<void(const CardList& pair, bool isMatch, int points, int streak)> pairJudged;
  // Shows a game notification as a toast; empty logs it instead.
  std::function<void(const std::string& message, float showDuration)> showToast;
  // The backend's set-up-complete event: a second after it a game starts. Null: never.
  // REQUIRES: outlives the session.
  rt::Sink<bool>* backendSetupComplete = nullptr;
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
  // The player's pause (the runtime's).
  bool gamePaused() const;
  int curGameTimer() const { return curGameTimer_; }
  int score() const { return score_; }
  // Pairs matched in a row in the game in play: 0 at each deal (a game brought back included)
  // and after a mismatch. Shown to the player, never scored.
  int streak() const { return streak_; }
  const CardList& selectedCards() const { return selectedCards_; }
  // Whether anything covers the board (the runtime's cover query).
  bool covered() const;
  // A tap may turn a card: the game runs, is not paused, nothing covers the board and no peek
  // shows it.
  bool takesTaps() const;

  // A peek: every face shows for a second (rules::kPeekMs) while the clock holds, as a marked
  // hold in the move log; such a game earns its XP but stands on no board. Asked while a cover
  // is up (the dialog that offered it, the video that paid for it) it starts once the board is
  // uncovered. False (nothing changes) when the game in play cannot take one now: none dealt,
  // over, in its preview, a replay, or a peek already showing or waiting.
  bool Peek();
  bool CanPeek() const;
  bool peeking() const { return peeking_ || peekWaiting_; }
  // (true) when the faces show, (false) when they turn back.
  static inline rt::Event<GameManager, bool> onPeekEvent;

  // Abandons the current game without an event or statistic (flips and the selection are
  // dropped, so nothing scores until the next deal); a new one starts a second later.
  void RestartGame();
  // Set and clear the player's pause. A session that goes ends its pause.
  void PauseGame();
  void ResumeGame();
  // Starts a game now: score 100, empty status, a fresh deal, the countdown. The run's first
  // deal brings back the kept game instead when there is one that still plays: its board as it
  // stood (pairs found gone, the rest face down, a card waiting for its twin face up; all face
  // up when it was kept in its preview), its score and clock, paused.
  void PlayGame();
  // Abandons the game in play (no statistic) and starts one on `deal` at once, on its board.
  void PlayDeal(SignedDeal deal);
  // The Daily button: asks requestDailyDeal for the current board's deal of the day.
  void RequestDailyDeal();
  // Watches a recorded game: abandons the game in play (no statistic) and plays `log` on the
  // board from the deal of `seed`, at real speed, the player's taps refused, until its end
  // (shown as a game's end, but nothing is submitted or awarded); a new game follows as after
  // any game. False, changing nothing, when the log does not replay on that deal.
  bool PlayReplay(std::uint64_t seed, Difficulty board, const rules::MoveLog& log);
  // The ReplaySkipButton: plays the rest of the replay at once.
  void SkipReplay();
  // A replay is on the board (until the next deal).
  bool replaying() const { return replay_.has_value(); }
  // Raised when a replay starts (true) and when its board is dealt away again (false).
  static inline rt::Event<GameManager, bool> onReplayEvent;

  // The game in play or last played (empty before the first deal and after a restart).
  const rules::Game* game() const { return game_ ? &*game_ : nullptr; }
  // Its move log so far (endMs is the game clock now, or the end).
  rules::MoveLog moveLog() const;
  // Its seed, and the signed deal it came from (empty: practice).
  std::uint64_t seed() const { return seed_; }
  const std::optional<SignedDeal>& signedDeal() const { return signedDeal_; }
  bool practice() const { return !signedDeal_; }
  // The game clock of the game in play (ms).
  int clockMs() const { return game_ ? game_->nowMs() : 0; }

  // Handlers (public so that the scene set-up and tests can drive them directly).
  void onBackendSetupCompleteEvent(bool success);
  void onGameNotification(const std::string& message);
  void onCardSelected(UICard* card);
  void onGameOver(bool won, double timeTaken);

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  // A player who quits ends the game: only a kill (the system's, a crash) leaves one kept.
  void onApplicationQuit() override { forget(); }

 private:
  void setScore(int value);
  void effect(AudioClips clip) const;
  void judged(const CardList& pair, bool isMatch, int points);
  void schedulePlayGame(float delay);
  bool clockStep();
  void replayStep(double dt);
  void replayTapped(int cell);
  void endReplay();
  bool deal(const rules::Deal& cards, std::function<bool(int)> onTap);
  void applyNextDifficulty();
  bool tapCell(int cell);
  void runEvents();
  void recordHold(int atMs, int forMs);
  void keep();
  void forget();
  bool resumeKept();
  static int toMs(double seconds);

  GameState gameState() const;
  CardsState cardsState() const;

  static inline rt::Handle<GameManager> instance_;
  state::Registration gameSection_, cardsSection_;

  GameData gameData_;
  int curGameTimer_ = 0;
  bool gameOver_ = false;
  CardList selectedCards_;
  int score_ = 0;
  int streak_ = 0;
  std::optional<Difficulty> nextDifficulty_;
  Difficulty difficulty_ = Difficulty::Normal;
  std::string highScoreStatistic_ = RulesFor(Difficulty::Normal).highScoreStatistic;
  std::vector<rt::Subscription> subscriptions_;

  std::optional<rules::Game> game_;
  rules::MoveLog log_;
  std::uint64_t seed_ = 0;
  std::optional<SignedDeal> signedDeal_;
  std::optional<SignedDeal> nextDeal_;  // given by PlayDeal for the next deal
  std::optional<rules::LogPlayer> replay_;
  double lastStep_ = 0;                 // runtime clock at the last clock step
  double playedSeconds_ = 0;            // game clock, unrounded
  double realSeconds_ = 0;              // real time since the deal, unrounded
  bool peeking_ = false, peekWaiting_ = false;
  double tickPhase_ = 0;                // uncovered seconds, paused ones too (paused ticks)
  double keptAt_ = 0;                   // realSeconds_ when the game was last kept
  bool firstDealDone_ = false;          // the run's first deal (which may resume) has been made
};
