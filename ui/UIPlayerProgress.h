// UIPlayerProgress: what the player has gathered, on the game-play screen. At every game over
// it awards XP equal to the final score (through the profile, so the XP achievements advance),
// announces a level-up with a toast ("Level N!") and a cue, keeps the best score of each board
// (the backend's high-score statistic while logged in, the device's own best otherwise), and
// celebrates a new best and a win in the two seconds before the next deal. It keeps the level
// ring, level number, coin balance and best score on the heads-up display up to date, and a
// small mark on the avatar while progress waits to reach the server. The XP and best shown
// count the finished games waiting in the outbox for the server's verdict (by the device's
// own replay), each marked with a dot until the server has verified them.
//
// Views are observers of objects the scene owns; a missing one is skipped. Main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "core/GameEnums.h"
#include "core/StateRegistry.h"
#include "runtime/Component.h"
#include "runtime/Event.h"
#include "runtime/Handle.h"
#include "runtime/Image.h"
#include "runtime/SceneObject.h"
#include "runtime/TextLabel.h"
#include "ui/UIGameSummary.h"
#include "ui/GameServices.h"

// The heads-up display's progress figures (STATE "hud" carries them).
struct HudProgress {
  int level = 0;
  float levelProgress = 0;
  int coins = 0, best = 0;
  bool pendingSync = false;
  int pendingGames = 0, pendingXP = 0;
  bool bestPending = false;
};
void to_json(nlohmann::json& out, const HudProgress& p);

class UIPlayerProgress : public rt::Component {
 public:
  // The game's services, handed in by the scene set-up.
  GameServices services;
  static constexpr float CELEBRATION_TIME = 1.6f;  // ends before the next deal, 2 s after game over
  static constexpr float LEVELUP_DELAY = 0.6f;     // after the game-over sound

  // --- views (the scene set-up fills them in) ---
  rt::Handle<rt::Image> levelRingFill;
  rt::Handle<rt::TextLabel> levelLabel, coinsLabel, bestLabel;
  rt::Handle<rt::SceneObject> newBestBadge, celebration;
  // Says after each game how many flips turned a card already seen to no match.
  rt::Handle<rt::TextLabel> resultLine;
  // Shown at each game over with the game's figures and the board's best.
  rt::Handle<UIGameSummary> summary;
  // Shown while writes wait for the server (the outbox is not empty).
  rt::Handle<rt::SceneObject> pendingSyncMark;
  // Shown while the XP / the best score shown counts games the server has not verified.
  rt::Handle<rt::SceneObject> pendingXPMark, pendingBestMark;

  // What the heads-up display shows.
  int level() const { return level_; }
  int coins() const { return coins_; }
  int best() const { return best_; }
  float ringFill() const { return ring_; }
  bool pendingSync() const { return pendingSync_; }
  // Finished games waiting to be verified, the XP they bring, and whether the best shown is
  // one of theirs (above the server's best).
  int pendingGames() const { return pendingGames_; }
  int pendingXP() const { return pendingXP_; }
  bool bestPending() const { return bestPending_; }
  HudProgress hudProgress() const {
    return {level_, ring_, coins_, best_, pendingSync_, pendingGames_, pendingXP_, bestPending_};
  }

  // The best score of `board`: the high-score statistic while logged in (with this run's
  // scores), the device's best otherwise.
  int BestScore(Difficulty board) const;
  // Reads level, coins and best again and shows them.
  void Refresh();
  // The game-over step: XP, level-up, best score, celebrations, the result line.
  void onGameOver(bool won, double timeTaken);

  void onEnable() override;
  void onDisable() override;
  void start() override { Refresh(); }
  void update() override;

 private:
  void Celebrate(rt::SceneObject* object, bool burst);
  void ShowResult();
  Difficulty shownBoard() const;

  std::vector<rt::Subscription> subscriptions_;
  std::array<int, 3> runBest_{};  // scores submitted in this run, per board
  int level_ = 0, coins_ = 0, best_ = 0;
  Difficulty board_ = Difficulty::Normal;  // whose best is shown
  bool pendingSync_ = false;
  std::size_t unsynced_ = 0;  // outbox size at the last look
  int pendingGames_ = 0, pendingXP_ = 0;
  bool bestPending_ = false;
  bool connectedShown_ = true;               // the network when the display was last refreshed
  float ring_ = 0;
};
