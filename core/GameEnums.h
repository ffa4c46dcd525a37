// The enumerations shared across the game. Values are part of stored and transmitted data
// (analytics event names, the stored login type), so members keep their names and numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class GameModes : std::int32_t {
  None = 0,
  PlayerVsPlayer = 1,
  PlayerVsAI = 2,
  OnlineRandom = 3,
  OnlinePrivate = 4,
  OnlineTournament = 5,
};

enum class UIScreens : std::int32_t {
  None = 0,
  SplashScreen = 1,
  MainMenu = 2,
  GamePlayScreen = 3,
  GameOverScreen = 4,
};

enum class UIWindows : std::int32_t {
  GuestLoginWindow = 0,
  PauseWindow = 1,
  SharePrivateGameWindow = 2,
  ProfileWindow = 3,
  JoinPrivateGameWindow = 4,
  LeaderboardWindow = 5,
  UpdateProfileWindow = 6,
  InviteFacebookFriendsWindow = 7,
  FriendsWindow = 8,
  TutorialWindow = 9,
  DailyRewardWindow = 10,
  GameRulesWindow = 11,
  MoreGamesWindow = 12,
  ChatWindow = 13,
  TitleNewsWindow = 14,
  RateUsWindow = 15,
  SettingsWindow = 16,
  AchievementsWindow = 17,
  StatisticsWindow = 18,
  ShopWindow = 19,
  AccountWindow = 20,
  TransferWindow = 21,
};

enum class GameEvents : std::int32_t {
  None = 0,
  ButtonClick = 1,
  LaunchGame = 2,
  Login = 3,
  OpenStore = 4,
  InviteFrindsFromMainMenu = 5,
  InviteFrindsFromGame = 6,
  MakePurchase = 7,
  PlayGameMode = 8,
  WonGame = 9,
  OpenDailyReward = 10,
  GameError = 11,
  GameCompleted = 12,
  RateUs = 13,
  ChangeLanguage = 14,
  LocalNotificationFired = 15,
  LocalNotificationTapped = 16,
  MAXCCUReaded = 17,
  AcceptedPrivateGameThroughPushNotification = 18,
  InvitedOfflinePlayers = 19,
  PlayOnlineRandom = 20,
  PlayOnlinePrivate = 21,
  PlayPVP = 22,
  PlayPlayerVsAI = 23,
  ShareGame = 24,
};

enum class AudioClips : std::int32_t {
  ButtonTap = 0,
  CoinJingle = 1,
  LevelLose = 2,
  LevelWin = 3,
  Slide = 4,
  WrongTap = 5,
  LevelUp = 6,
  NewBest = 7,
  Switch = 8,  // an on/off switch flipped
};

enum class LoginType : std::int32_t {
  None = 0,
  Guest = 1,
};

// Board size and countdown of a game (see core/Difficulty.h); stored by member name.
enum class Difficulty : std::int32_t {
  Easy = 0,
  Normal = 1,
  Hard = 2,
};

// Member names, exactly as stored or sent. An out-of-range value gives its number as text.
std::string toString(GameModes value);
std::string toString(UIScreens value);
std::string toString(UIWindows value);
std::string toString(GameEvents value);
std::string toString(AudioClips value);
std::string toString(LoginType value);
std::string toString(Difficulty value);

// Reads a stored member name back; empty when the text names no member.
std::optional<LoginType> parseLoginType(std::string_view name);
std::optional<Difficulty> parseDifficulty(std::string_view name);

// The multiplayer modes' message codes; nothing sends or receives them.
struct MatchEvents {
  static constexpr std::uint8_t SENDPROFILETOMC = 0;
  static constexpr std::uint8_t SENDPROFILETOCLIENT = 1;
  static constexpr std::uint8_t CHANGETURNTO = 2;
  static constexpr std::uint8_t GAMEOVER = 3;
  static constexpr std::uint8_t RESTARTGAME = 4;
  static constexpr std::uint8_t GAMESTART = 5;
  static constexpr std::uint8_t ADDEDASFRIEND = 6;
  static constexpr std::uint8_t ONTAP = 7;
};
