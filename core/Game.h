// Game: the process-wide static state the subsystems share without holding references to each
// other: flags one part writes and another reads, backend key and statistic names, a few static
// events, device queries and the XP-to-level rule.
//
// Main thread only. Fields take their initial values at start-up and nothing resets them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/GameEnums.h"
#include "runtime/Event.h"

class Game {
 public:
  using OnPlayerXPUpdated = std::function<void(int curLevel, float normalizedXP, bool didLevelup)>;

  // Stored and transmitted names: they bind data the backend already keeps.
  static constexpr const char* STATS_SCORE = "Score";
  static constexpr const char* STATS_HIGHSCORE = "HighScore";
  // The high scores of the easy and hard boards ("HighScore" is the normal board's).
  static constexpr const char* STATS_HIGHSCORE_EASY = "HighScoreEasy";
  static constexpr const char* STATS_HIGHSCORE_HARD = "HighScoreHard";
  static constexpr const char* CURRENCY_COINS = "CN";
  static constexpr const char* PLAYERDATA_PLAYERXP = "playerXP";
  static constexpr const char* PLAYERDATA_ADSREMOVED = "adsRemoved";
  static constexpr const char* PLAYERDATA_GUESTAVATARID = "guestAvatarID";
  static constexpr const char* PLAYERDATA_ACHIEVEMENTS = "achievements";
  static constexpr const char* PLAYERDATA_PUSHID = "pushNotificationID";
  static constexpr const char* GAMESCENENAME = "GameScene";
  static constexpr std::uint8_t MAXPLAYERS = 2;
  static constexpr float TURNTIME = 30.0f;

  // Fields, in declaration order.
  static inline GameModes gameMode = GameModes::None;
  static inline bool modifyUIWhilePlaying = false;
  static inline std::string roomName;
  static inline bool didInitializeNotification = false;
  static inline std::int32_t remoteGameVersion = -1;
  static inline bool tweeningUI = false;
  static inline std::int32_t curLevel = 0;
  static inline std::int32_t prevLevel = 0;
  static inline float normalizedXP = 0;

  static inline rt::Event<Game, UIScreens> onUIStateChangedEvent;
  static inline rt::Event<Game, const std::string&> onGameNotificationEvent;
  static inline rt::Event<Game, const std::string&, const std::string&> onMessageRecievedEvent;
  static inline rt::Event<Game, const std::string&> onFriendRequestEvent;
  static inline rt::Event<Game, const std::string&> onGameRequestEvent;

  static UIScreens uiScreen() { return uiScreen_; }
  static UIScreens prevUIScreen() { return prevUIScreen_; }
  static bool acceptingInvite() { return acceptingInvite_; }

  // Raises onGameNotificationEvent: the door for whatever delivers a game notification.
  static void PostGameNotification(const std::string& message) { onGameNotificationEvent.raise(message); }

  // The old screen becomes prevUIScreen, then onUIStateChangedEvent is raised with `screen`.
  static void SetUIState(UIScreens screen);

  static bool isOnlineGame();
  // False when the device reports no network; nothing is sent to test the connection.
  static bool isConnectedToInternet();
  // Main camera aspect < 1; without a main camera logs an error and answers false.
  static bool isPortrait();
  static float GetIOSVersion() { return 0.0f; }

  // Level for `xp` (largest L with T(L) <= xp, T(L) = 50L + 25L(L-1)/2), with the XP at which it
  // began and the XP at which the next one begins (both clamped to the 32-bit range). Negative
  // XP is level 0; no XP overflows it.
  static int FindMyLevel(int xp, int& levelMin, int& nextLevelMax);

  // Updates curLevel / prevLevel / normalizedXP from the player's XP (the profile's, which the
  // caller reads: the profile lives above this layer) and reports them. normalizedXP is always
  // in [0, 1), whatever XP the backend sent. `callback` may be empty.
  static void GetPlayerLevel(int playerXP, const OnPlayerXPUpdated& callback);

 private:
  static inline UIScreens uiScreen_ = UIScreens::None;
  static inline UIScreens prevUIScreen_ = UIScreens::None;
  static inline bool acceptingInvite_ = false;
};
