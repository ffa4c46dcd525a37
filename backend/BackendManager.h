// BackendManager: the game's single gateway to the game-backend service. Logs the player in as
// a guest identified by the device, loads and reconciles the stored progress, announces that
// the backend is set up, and offers the statistic, leaderboard, user-data, display-name,
// friends, news, event and avatar operations.
//
// Gate: unless an operation says otherwise it first checks that the device is connected and
// that a login succeeded in this run; otherwise it returns at once, sends nothing and never
// calls back. Every answer arrives on the main thread, never inside the call. What the player
// sees goes through the presenter the scene set-up wires (nothing shows without one). The first
// instance survives scene loads; a later duplicate destroys its own object. Main thread only.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/BackendPresenter.h"
#include "backend/EventBody.h"
#include "backend/FakeProfile.h"
#include "backend/client/BackendClient.h"
#include "cardgame/rules/MoveLog.h"
#include "core/GameData.h"
#include "core/GameEnums.h"
#include "core/SingletonTemplate.h"
#include "player/AchievementsHandler.h"
#include "player/PlayerProfileServices.h"
#include "runtime/Event.h"
#include "runtime/Handle.h"

class BackendManager : public SingletonTemplate<BackendManager>, public PlayerProfileServices {
 public:
  using Error = backend::BackendError;
  using LeaderboardEntries = std::vector<backend::PlayerLeaderboardEntry>;
  using GetLeaderboard = std::function<void(bool success, const LeaderboardEntries& entries)>;
  using GetFriends = std::function<void(bool success, const std::vector<backend::FriendInfo>& friends)>;
  using GetTitleNews = std::function<void(bool success, const std::string& titleText, const std::string& bodyText)>;
  using ResultCallback = std::function<void(bool success, const std::string& text)>;

  // The title-data entry that carries the multiplayer game version.
  static constexpr const char* TITLEDATA_GAMEVERSION = "multiplayerGameVersion";

  // (success, type, isNewAccount, error): raised when a login request is answered.
  static inline rt::Event<BackendManager, bool, LoginType, bool, const std::optional<Error>&> onLoginEvent;
  // (success): the start-of-run backend work ended; false = go on without the backend.
  static inline rt::Event<BackendManager, bool> onBackendSetupCompleteEvent;

  // --- set-up values ---
  std::string titleID = "memory-game";
  std::string profileURL;  // avatar URL for the compact profile
  rt::Handle<AchievementsHandler> achievements;
  // The avatar list the profile images are looked up in.
  GameData gameData;
  // Where the player sees the manager's work (the game scene controller); may be empty.
  rt::Handle<BackendPresenter> presenter;
  // The client that carries every request; null leaves the backend unreachable.
  void setClient(std::unique_ptr<backend::BackendClient> client);
  backend::BackendClient* client() const { return client_.get(); }

  // --- state ---
  std::map<std::string, backend::UserDataRecord> completeUserData;
  std::map<std::string, std::string> completeTitleData;
  std::vector<backend::StatisticValue> completePlayerStatistics;
  std::optional<std::vector<backend::FriendInfo>> friends;
  bool loggedInToCurrentSession = false;
  // A login request has been sent and not yet answered.
  bool loginInProgress() const { return loginInProgress_; }
  int guestAvatarIndex = -1;  // -1: none chosen in this run
  std::string guestname;
  bool isNewAccount = false;
  std::optional<std::vector<std::unique_ptr<FakeProfile>>> fakeProfiles;
  int winCount() const { return winCount_; }
  void winCount(int value) { winCount_ = value; }

  // --- login and loading ---
  void Login(LoginType loginType);
  void LoginAsGuest();
  void OnLoginEvent(bool success, LoginType type, bool isNewAccount, const std::optional<Error>& error);
  void ProcessPlayerDataPayLoad(const backend::PlayerCombinedInfoResultPayload& payload);
  void OnBackendError(const Error& error);
  // The user-data record loaded at login for `key`, or none.
  const backend::UserDataRecord* GetLcoalPlayerTitleDataValue(const std::string& key) const;
  std::string GetLocalPlayerTitleData(const std::string& key) const;
  // The player-facing text for a login error (no "OnLoginError : " prefix).
  static std::string LoginErrorText(const Error& error);

  // --- statistics and leaderboards ---
  void SubmitStatistic(const std::string& statisticName, int statisticValue);
  // From the statistics loaded at login; answers at once. No gate.
  void GetPlayerStatisticValue(const std::string& statisticName, const std::function<void(bool, float)>& callback);
  void GetPlayerStatistic(const std::string& statisticName, std::function<void(bool, int)> callback);
  void GetLeaderboardAroundCurrentUser(const std::string& leaderboardName, int maxResultsCount, GetLeaderboard callback);
  // From place `startPosition` (0 = the first) on, for lists that load page by page.
  void GetTopPlayersLeaderboard(const std::string& leaderboardName, int maxResultsCount, GetLeaderboard callback,
                                int startPosition = 0);
  void GetFriendsLeaderboardAroundCurrentUser(const std::string& leaderboardName, int maxResultsCount,
                                              GetLeaderboard callback);
  // Rebuilds fakeProfiles from the 25 "HighScore" entries around the player, skipping the player.
  void GetLeaderboardForFakeMP();

  // --- user data, display name, friends, news, events, avatars ---
  // Kept by the client until the server has it (also offline or unreachable, on a device that
  // logged in before); nothing on a device that never did.
  void UpdateUserData(const std::string& key, const std::string& value, bool isPrivateUserData) override;
  // True when a write made now is kept until the server has it.
  bool CanKeepWrites() const;
  // Writes the server has not confirmed yet (the "pending sync" the profile shows).
  std::size_t UnsyncedWrites() const;
  // The friend achievements follow the friend list of the server: `count` friends pay each
  // achievement up to that many steps, whatever answers were lost on the way.
  void RewardFriends(int count);
  // Sends the first white-space-separated piece of `name`.
  void UpdateUserTitleDisplayName(const std::string& name);
  void GetPlayerTitleData(const std::string& accountID, const std::string& key, ResultCallback callback);
  void GetFriendsList(GetFriends callback);
  void AddFriend(const std::string& friendAccountID, ResultCallback callback);
  void RemoveFriend(const std::string& friendAccountID, ResultCallback callback);
  // Not gated: sent whatever the connectivity and login state.
  void FetchTitleNews(GetTitleNews callback);
  // Gated on the login only.
  void LogEvent(GameEvents eventName, const EventBody& body);
  // With an unknown avatar index, look it up ("guestAvatarID"); the image for the index read
  // is delivered on success, none on failure. A known index calls nothing back.
  void GetLocalPlayerProfileImage(ImageCallback callback) override;
  void GetProfileImage(const std::string& accountID, int avatarIndex, ImageCallback callback) override;

  // The first white-space-separated piece of `name`, split at any Unicode white space ("" when
  // it begins with white space).
  static std::string FirstWord(const std::string& name);
  // Why the backend would refuse `name` as a display name, for the player ("" when it would not).
  static std::string DisplayNameProblem(const std::string& name);
  // `text` as a decimal int, or 0 when it does not read as one.
  static int ParseInt(const std::string& text);

  // --- PlayerProfileServices ---
  bool ProfileLoggedIn() const override { return loggedInToCurrentSession; }
  AchievementsHandler* ProfileAchievements() const override { return achievements.get(); }
  int ProfileAvatarIndex() const override { return guestAvatarIndex; }
  std::string ProfileAvatarURL() const override { return profileURL; }
  int ProfileWinCount() const override { return winCount_; }
  void ChangeVirtualCurrency(const std::string& currencyCode, int amount, bool add, const std::string& reason,
                             std::function<void(int)> onSuccess,
                             std::function<void(const std::string&)> onError) override;
  void PlayCoinJingle() override;

  // --- the account (BackendAccount.cpp) ---
  // Logs in with a transfer code read off another device: the account moves to this device and
  // loads as a login does (its name and avatar are the account's). A refused code alerts and
  // goes back to the sign-up.
  void LoginWithTransferCode(const std::string& code);
  // A transfer code for this account; `callback(true, code)` or `(false, message)`.
  void GetTransferCode(ResultCallback callback);
  // Everything the server keeps about the player as JSON text, or `(false, message)`.
  void ExportMyData(ResultCallback callback);
  // Deletes the account on the server; on success this device has forgotten it (see
  // ForgetAccount) and `text` says what the server removed.
  void DeleteAccount(ResultCallback callback);
  // The device starts over as a new guest: the account's preferences, progress, kept game and
  // held deals go (the language stays), and the next login makes a new account.
  void ForgetAccount();

  // --- verified games (BackendGames.cpp) ---
  // The file the held deals are kept in between runs (so a run that cannot log in still deals
  // signed games); "" keeps them for this run only. Loads what it holds.
  void setDealStore(std::string path);
  // A signed deal for `board` held ready: one fetched ahead with game/start, else one of the
  // offline batch fetched at login. Empty when none is held (the game is then practice).
  // Taking one fetches the next.
  std::optional<backend::GameDealRecord> TakeDeal(Difficulty board);
  // A finished game on a signed deal: sent as SubmitStatistic sends a statistic (same log lines)
  // with the deal and the move log, and kept until the server answers. The server's replay
  // becomes the shown result, its XP the profile's, its statistics the stored ones.
  void SubmitGame(const std::string& statisticName, int value, const nlohmann::json& dealWire,
                  const rules::MoveLog& log);
  // Today's shared deal of `board` (game/daily); `onDeal` runs on the main thread, empty on failure.
  void RequestDailyDeal(Difficulty board, std::function<void(std::optional<backend::GameDealRecord>)> onDeal);
  // The best game of a player on `board` (daily "": overall; playerId "" with a day: that day's winner).
  using GetReplay = std::function<void(bool success, const backend::GetGameReplayResult& replay)>;
  void FetchReplay(const std::string& playerId, Difficulty board, const std::string& daily, GetReplay callback);
  // The player's statistics over their verified games and every achievement's state
  // (game/stats); the achievements keeper takes the server's counts. `callback` runs on the
  // main thread, success false when offline or refused.
  using GetPlayStats = std::function<void(bool success, const backend::GetPlayStatsResult& stats)>;
  void FetchPlayStats(GetPlayStats callback);
  // The daily board of `board` as the last game/daily answered (empty before one did).
  std::optional<backend::GetDailyGameResult> DailyBoard(Difficulty board) const;
  // Finished games kept until the server verifies them, and the XP and best scores they bring
  // by the device's own replay (shown, marked as pending, until the server answers).
  int PendingGames() const;
  int PendingXP() const;
  int PendingBest(Difficulty board) const;
  // Deals held for `board` (ahead and batch), for the state dump.
  int HeldDeals(Difficulty board) const;
  // The server's replay of the last finished game it answered (empty before one).
  const std::optional<backend::GameResultRecord>& LastVerified() const { return lastVerified_; }
  // The server's replay of each finished game, as it answers (also for games sent long before).
  static inline rt::Event<BackendManager, const backend::GameResultRecord&> onGameVerifiedEvent;

  // --- the shop (BackendShop.cpp) ---
  // (success, the shop as the server answered, the error when not): on the main thread. A
  // purchase's answer also becomes the shown balance.
  using ShopAnswer = std::function<void(bool success, const backend::ShopResult& shop, const std::optional<Error>& error)>;
  // False when the gate is closed (offline, or no login this run): nothing is sent and the
  // callback never runs.
  bool GetShop(ShopAnswer callback);
  // `key`: the same for every try of one purchase, so a retry never pays twice.
  bool BuyShopItem(const std::string& itemId, const std::string& key, ShopAnswer callback);

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void start() override;
  void update() override;

 private:
  bool gateOpen() const;
  // The guest login, bringing the account of `transferCode` here first when it is not empty.
  void sendGuestLogin(const std::string& transferCode);
  // At login: a deal ahead for each board and the offline batches.
  void fetchDeals();
  void fetchAhead(Difficulty board);
  // Takes a game's verified answer into the profile.
  void takeVerified(const backend::UpdatePlayerStatisticsResult& result);
  // The server's achievement states into the keeper; `announce`: those just unlocked complete
  // with their event and reward.
  void takeAchievements(const std::vector<backend::AchievementStateRecord>& states, bool announce);
  void onDelivered(const backend::BackendClient::DeliveredWrite& write);
  void saveDeals() const;
  // The account logging in: deals kept for another account are dropped (they are signed for it).
  void dealsBelongTo(const std::string& accountId);
  double secondsSinceStart() const;
  void setSplashStatus(const std::string& text) const;
  void onLoginSuccess(const backend::LoginResult& result);
  void onLoginError(const Error& error);
  // The failure handler shared by the leaderboard requests. While this manager lives it logs
  // `logPrefix` + the message (+ " " + the error report when `withReport`), calls back
  // (false, {}) and logs a GameError event under `bodyKey`.
  backend::OnError leaderboardFailed(const char* bodyKey, const char* logPrefix, bool withReport,
                                     GetLeaderboard callback);
  std::string avatarSprite(int index) const;

  std::unique_ptr<backend::BackendClient> client_;
  rt::Subscription loginSubscription_;
  std::chrono::system_clock::time_point startTime_;
  int winCount_ = 0;
  int serverXp_ = 0;
  bool serverXpKnown_ = false;  // a login or a verified game of this run told it
  std::string dealStore_, dealsAccount_;
  std::optional<backend::GameResultRecord> lastVerified_;
  std::map<Difficulty, std::vector<backend::GameDealRecord>> ahead_, batch_;
  std::map<Difficulty, backend::GetDailyGameResult> daily_;
  bool loginInProgress_ = false;
  bool transferring_ = false;  // the login in progress brings an account from another device
  bool reachableShown_ = true;  // what the client was last told of the network
  std::size_t notKeptShown_ = 0;  // writes the client could not keep, as last told
};
