// PlayerPreference: the small values kept on the device between runs, one fixed settings key
// each, read and written straight through the current runtime's SettingsStore (nothing cached).
//
// Bools are stored as the integers 1 / 0 and read true only for exactly 1; loginType is stored
// by member name. As a component it brings a fresh installation into a known state when it is
// created (before any start step reads a preference) and flushes the store when the app is
// paused, resumed or quits. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "core/GameEnums.h"
#include "runtime/Component.h"
#include "runtime/Event.h"

namespace rt {
class SettingsStore;
}

class PlayerPreference : public rt::Component {
 public:
  // Key texts are part of the stored data format.
  static constexpr const char* KEY_FIRSTLAUNCH = "1";
  static constexpr const char* KEY_PLAYERNAME = "playerName";
  static constexpr const char* KEY_AVATARINDEX = "avatarIndex";
  static constexpr const char* KEY_COINS = "coins";
  static constexpr const char* KEY_PLAYERXP = "playerXP";
  static constexpr const char* KEY_LAUNCHCOUNT = "launchCount";
  static constexpr const char* KEY_DIDRATE = "didRate";
  static constexpr const char* KEY_DIDSHOWTUTORIAL = "didShowTutorial";
  static constexpr const char* KEY_VIBRATION = "vibrationEnabled";
  static constexpr const char* KEY_SFX = "isSFXEnabled";
  static constexpr const char* KEY_MUSIC = "isMusicEnabled";
  static constexpr const char* KEY_LOGGEDIN = "isLoggedIn";
  static constexpr const char* KEY_LOGINTYPE = "loginType";
  static constexpr const char* KEY_DIFFICULTY = "difficulty";
  // The best score played on this device, per board: the normal one, then "...Easy" / "...Hard".
  static constexpr const char* KEY_BESTSCORE = "bestScore";
  // The reminder: on unless stored 0; its hour of the day (absent: learned from the start
  // hours, the local hours of the latest starts, comma-separated, oldest first).
  static constexpr const char* KEY_REMINDER = "reminderEnabled";
  static constexpr const char* KEY_REMINDERHOUR = "reminderHour";
  static constexpr const char* KEY_STARTHOURS = "startHours";
  // The card look the next deal is drawn with: a theme id ("classic" when absent) and a card
  // back id ("" when absent: the theme's own back).
  static constexpr const char* KEY_CARDTHEME = "cardTheme";
  static constexpr const char* KEY_CARDBACK = "cardBack";
  // Motion reduced (no rising points, bursts or shakes): 1 or 0 once the player has chosen,
  // absent while the system's own preference decides.
  static constexpr const char* KEY_REDUCEDMOTION = "reducedMotion";
  // Announcements spoken for a player who cannot see the screen (the desktop's speech): 1 or 0,
  // off while absent.
  static constexpr const char* KEY_SPEECH = "speechEnabled";
  // The language the player chose ("de"); absent or empty: the one the OS asks for.
  static constexpr const char* KEY_LANGUAGE = "language";
  // This device showed a transfer code: a login that finds its account gone means it moved.
  static constexpr const char* KEY_TRANSFERCODESHOWN = "transferCodeShown";

  // (previous stored balance, new balance); raised by every coins() write, equal values too.
  static inline rt::Event<PlayerPreference, int, int> OnPlayerOfflineCoinsUpdatedEvent;

  static std::string playerName();
  static void playerName(const std::string& value);
  static int avatarIndex();
  static void avatarIndex(int value);
  static int coins();
  static void coins(int value);
  static int playerXP();
  static void playerXP(int value);
  static int launchCount();
  static void launchCount(int value);
  static bool didRate();
  static void didRate(bool value);
  static bool transferCodeShown();
  static void transferCodeShown(bool value);
  static bool didShowTutorial();
  static void didShowTutorial(bool value);
  static bool vibrationEnabled();
  static void vibrationEnabled(bool value);
  static bool isSFXEnabled();
  static void isSFXEnabled(bool value);
  static bool isMusicEnabled();
  static void isMusicEnabled(bool value);
  static bool isLoggedIn();
  static void isLoggedIn(bool value);
  // A stored text that names no member reads as None.
  static LoginType loginType();
  static void loginType(LoginType value);
  // Stored by member name; absent or unknown text reads as Normal.
  static Difficulty difficulty();
  static void difficulty(Difficulty value);
  // The best score of `board` played on this device (0 before any).
  static int bestScore(Difficulty board);
  static void bestScore(Difficulty board, int value);
  // The key bestScore(board) reads.
  static std::string BestScoreKey(Difficulty board);

  // The player's choice once made, else `systemPrefers` (the system's reduced-motion setting,
  // false where none can be read).
  static bool reducedMotionOr(bool systemPrefers);
  static void reducedMotion(bool value);

  static bool speechEnabled();
  static void speechEnabled(bool value);

  static bool reminderEnabled();
  static void reminderEnabled(bool value);
  // 0..23, or -1 when the player has not chosen one (a stored value out of range reads -1).
  static int reminderHour();
  static void reminderHour(int value);  // -1 forgets the choice
  static std::string cardTheme();
  static void cardTheme(const std::string& value);
  static std::string cardBack();
  static void cardBack(const std::string& value);
  static std::string language();
  static void language(const std::string& value);  // "" goes back to the OS's language
  static std::vector<int> startHours();
  // Appends `hour`, keeping the latest kStartHoursKept.
  static void recordStartHour(int hour);
  static constexpr std::size_t kStartHoursKept = 20;

  // Without the marker key: wipe the store, then write the marker, the switches on, 1000 coins
  // and avatar 0, flushing before and after. With the marker (any value): nothing changes.
  static void SetupGamePreferenceOnFirstLaunch();
  // Back to a first launch's preferences, keeping the language: the device starts over.
  static void StartOver();
  // Writes pending changes to persistent storage.
  static void Flush();

  void awake() override;
  void onApplicationPause(bool paused) override;
  void onApplicationQuit() override;

 private:
  static rt::SettingsStore& store();
  static bool getBool(const char* key);
  static void setBool(const char* key, bool value);
};
