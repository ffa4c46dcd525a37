/*
 * Converts the game's enums to their names and, for login type and difficulty, names back to
 * values. Each enum has one table whose positions are the enum's numeric values; nameOf indexes it
 * and parse searches it, so both directions share the same spelling. A member added or moved in an
 * enum needs the same change in its table, or later values take the wrong names.
 */
#include "core/GameEnums.h"

#include <array>

namespace {

// Names indexed by value; every enum here is dense from its first member.
constexpr std::array kGameModes{"None", "PlayerVsPlayer", "PlayerVsAI", "OnlineRandom",
                                "OnlinePrivate", "OnlineTournament"};
constexpr std::array kUIScreens{"None", "SplashScreen", "MainMenu", "GamePlayScreen",
                                "GameOverScreen"};
// This table has no "None" entry: value 0 is already a real window, "GuestLoginWindow".
constexpr std::array kUIWindows{"GuestLoginWindow", "PauseWindow", "SharePrivateGameWindow",
                                "ProfileWindow", "JoinPrivateGameWindow", "LeaderboardWindow",
                                "UpdateProfileWindow", "InviteFacebookFriendsWindow",
                                "FriendsWindow", "TutorialWindow", "DailyRewardWindow",
                                "GameRulesWindow", "MoreGamesWindow", "ChatWindow",
                                "TitleNewsWindow", "RateUsWindow", "SettingsWindow",
                                "AchievementsWindow", "StatisticsWindow", "ShopWindow",
                                "AccountWindow",      "TransferWindow"};
// The position is what counts: value 2 reads as "LaunchGame", so a name inserted above it would
// shift that and all that follow.
constexpr std::array kGameEvents{"None",
                                 "ButtonClick",
                                 "LaunchGame",
                                 "Login",
                                 "OpenStore",
                                 "InviteFrindsFromMainMenu",
                                 "InviteFrindsFromGame",
                                 "MakePurchase",
                                 "PlayGameMode",
                                 "WonGame",
                                 "OpenDailyReward",
                                 "GameError",
                                 "GameCompleted",
                                 "RateUs",
                                 "ChangeLanguage",
                                 "LocalNotificationFired",
                                 "LocalNotificationTapped",
                                 "MAXCCUReaded",
                                 "AcceptedPrivateGameThroughPushNotification",
                                 "InvitedOfflinePlayers",
                                 "PlayOnlineRandom",
                                 "PlayOnlinePrivate",
                                 "PlayPVP",
                                 "PlayPlayerVsAI",
                                 "ShareGame"};
constexpr std::array kAudioClips{"ButtonTap", "CoinJingle", "LevelLose",
                                 "LevelWin",  "Slide",      "WrongTap",
                                 "LevelUp",   "NewBest",    "Switch"};
constexpr std::array kLoginType{"None", "Guest"};
// Read in both directions, so changing a spelling here also changes which text parseDifficulty
// accepts.
constexpr std::array kDifficulty{"Easy", "Normal", "Hard"};

template <class Enum, std::size_t N>
std::string nameOf(const std::array<const char*, N>& names, Enum value) {
  // Widened to a signed type so that a negative value stays negative and fails the range check
  // instead of wrapping to a large index.
  auto i = static_cast<std::int64_t>(value);
  // A value without a name comes out as its number: 7 in the three-entry difficulty table gives
  // "7". A member missing at a table's end therefore shows as digits.
  if (i < 0 || i >= static_cast<std::int64_t>(N)) return std::to_string(i);
  return names[static_cast<std::size_t>(i)];
}

template <class Enum, std::size_t N>
std::optional<Enum> parse(const std::array<const char*, N>& names, std::string_view name) {
  // The match is exact and case-sensitive: "Hard" gives value 2, while "hard", an empty text or a
  // number written by nameOf gives nullopt.
  for (std::size_t i = 0; i < N; ++i)
    if (name == names[i]) return static_cast<Enum>(i);
  return std::nullopt;
}

}  // namespace

// The argument's type picks the overload, and the overload picks the table. nameOf accepts any
// enum with any table, so a wrong pairing would still compile.
std::string toString(GameModes v) { return nameOf(kGameModes, v); }
std::string toString(UIScreens v) { return nameOf(kUIScreens, v); }
std::string toString(UIWindows v) { return nameOf(kUIWindows, v); }
std::string toString(GameEvents v) { return nameOf(kGameEvents, v); }
std::string toString(AudioClips v) { return nameOf(kAudioClips, v); }
std::string toString(LoginType v) { return nameOf(kLoginType, v); }
std::string toString(Difficulty v) { return nameOf(kDifficulty, v); }

std::optional<LoginType> parseLoginType(std::string_view name) {
  // The enum is named explicitly because it appears only in parse's return type and cannot be
  // deduced.
  return parse<LoginType>(kLoginType, name);
}
std::optional<Difficulty> parseDifficulty(std::string_view name) {
  return parse<Difficulty>(kDifficulty, name);
}
