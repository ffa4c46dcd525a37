// UIHudPresenter: the game-play screen's heads-up display. Draws the countdown, the score, the
// status line (a game's end in the art's gold or coral), the player's name, avatar and standing,
// and swaps the Daily button for the replay's Skip while a replay plays; the session's events
// drive it while it is enabled. It keeps the last values it was given, and provides them as
// STATE "hud" while it is enabled, with the progress figures of the display's level badge,
// coins and best chip.
//
// Every view is an observer of an object the scene owns, and the session and the backend
// manager are observers the scene set-up hands in; whatever is missing is skipped. Main thread
// only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/StateRegistry.h"
#include "runtime/Button.h"
#include "runtime/DrawList.h"
#include "runtime/Event.h"
#include "runtime/Handle.h"
#include "runtime/Image.h"
#include "runtime/TextLabel.h"
#include "ui/UIPlayerProgress.h"

class BackendManager;
class GameManager;

// STATE "hud": the display's last countdown, score and status, the name and standing shown,
// whether the board is covered, the game's wasted flips, and the progress figures. {} while
// no display is enabled.
struct HudState {
  static constexpr const char* kName = "hud";
  float timer = 0, score = 0;
  std::string status, name, standing;
  bool covered = false;
  int wastedFlips = 0;
  std::optional<HudProgress> progress;
};
void to_json(nlohmann::json& out, const HudState& h);

class UIHudPresenter : public rt::Trackable {
 public:
  // --- views (the game-play screen's, set by the panel wiring) ---
  rt::Handle<rt::TextLabel> turnTimer;
  rt::Handle<rt::TextLabel> statusText;
  rt::Handle<rt::TextLabel> streakLabel;       // shares the status line's place
  rt::Handle<rt::TextLabel> dailyDealCaption;  // likewise
  rt::Handle<rt::TextLabel> ScoreText;
  rt::Handle<rt::Image> timerFillImage;  // 1 = full time left
  rt::Handle<rt::TextLabel> localPlayerNameLabel;
  rt::Handle<rt::TextLabel> localPlayerStatsLabel;
  rt::Handle<rt::Image> localPlayerAvatarImage;
  rt::Handle<rt::Button> dailyButton;
  rt::Handle<rt::Button> replaySkipButton;

  // --- services (set by the scene set-up) ---
  rt::Handle<GameManager> session;
  rt::Handle<BackendManager> backend;
  // The level badge, coins and best chip's figures, for STATE.
  rt::Handle<UIPlayerProgress> progress;
  // The STATE record "hud" goes to while enabled; none: nowhere.
  state::Registry* stateRegistry = nullptr;

  // Subscribes to the session's timer, score, status and replay events and to the backend
  // manager's set-up completion (the standing), and provides "hud"; Disable removes them all
  // again.
  void Enable();
  void Disable();

  void onTimerTick(float gameTimer, float ticks);
  void onScoreUpdate(float score);
  void onStatusUpdate(const std::string& status);
  void onBackendSetupCompleteEvent(bool success);  // the standing
  void ShowReplayControls(bool replaying);
  // Shows "Daily deal" on the status line's place while the day's deal is in play and neither
  // a status nor a streak is there. Called each frame.
  void ShowDailyDealCaption();
  // Asks the board in play for the player's place and shows it ("Standing: N").
  void RefreshStanding();
  // The player's name (the profile's) and avatar (the one chosen in this run, else the stored
  // one), as the game-play screen opens.
  void ShowLocalPlayer();
  void ShowName(const std::string& name);

  // The player's line for a session status (the session's own text is English).
  static std::string StatusText(const std::string& status);

  // Last values the display was given.
  float hudTimer() const { return hudTimer_; }
  float hudScore() const { return hudScore_; }
  const std::string& hudStatus() const { return hudStatus_; }

 private:
  std::vector<rt::Subscription> subscriptions_;
  HudState state() const;

  float hudTimer_ = 0, hudScore_ = 0;
  std::string hudStatus_;
  state::Registration stateSection_;
  std::optional<rt::Color> statusColor_;  // the status line's own colour, for lines between games
  static constexpr rt::Color kWonColor{0.949f, 0.702f, 0.239f, 1};  // the art's gold
  static constexpr rt::Color kLostColor{0.949f, 0.478f, 0.420f, 1};  // its coral
};
