// BackendManager: the game's single gateway to the game-backend service, the one instance
// other code names. It owns the parts that do the work, each with its own responsibility. It
// forwards to them only the operations the game knows the manager itself by (login, user data,
// statistics, leaderboards, friends, news, events); the rest is reached through the part
// (`manager.games().TakeDeal(...)`, `manager.account()`, `manager.shop()`, `manager.link()`):
//   BackendLink          the client, the title, the login of this run and the gate, the presenter
//   BackendAnalytics     analytics events
//   BackendLogin         the login, loading and reconciling the progress (LoginReconciliation)
//   BackendPlayerData    user data, the display name, other players' data, the avatar
//   BackendStatistics    the player's statistics and win count
//   BackendLeaderboards  the leaderboards and the fake opponents
//   BackendSocial        friends and news
//   VerifiedGames        signed deals, finished games and the server's replay of them
//   BackendAccount       transfer code, "My data", deleting the account
//   BackendShop          the shop
// It raises its three events when its parts report, watches the network for the client, and
// serves the profile (PlayerProfileServices).
//
// Gate: unless an operation says otherwise it first checks that the device is connected and
// that a login succeeded in this run; otherwise it returns at once, sends nothing and never
// calls back. Writes worth keeping go to the client's lane, which alone retries them (with
// backoff) and keeps them until the server has them. Every answer arrives on the main thread,
// never inside the call. What the player sees goes through the presenter the scene set-up wires
// (nothing shows without one). The first instance survives scene loads; a later duplicate
// destroys its own object. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/BackendAccount.h"
#include "backend/BackendAnalytics.h"
#include "backend/BackendLeaderboards.h"
#include "backend/BackendLink.h"
#include "backend/BackendLogin.h"
#include "backend/BackendPlayerData.h"
#include "backend/BackendPresenter.h"
#include "backend/BackendShop.h"
#include "backend/BackendSocial.h"
#include "backend/BackendStatistics.h"
#include "backend/EventBody.h"
#include "backend/FakeProfile.h"
#include "backend/LoginReconciliation.h"
#include "backend/VerifiedGames.h"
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
  using LeaderboardEntries = BackendLeaderboards::LeaderboardEntries;
  using GetLeaderboard = BackendLeaderboards::GetLeaderboard;
  using GetFriends = BackendSocial::GetFriends;
  using GetTitleNews = BackendSocial::GetTitleNews;
  using ResultCallback = std::function<void(bool success, const std::string& text)>;

  // The title-data entry that carries the multiplayer game version.
  static constexpr const char* TITLEDATA_GAMEVERSION = LoginReconciliation::TITLEDATA_GAMEVERSION;

  // (success, type, isNewAccount, error): raised when a login request is answered.
  static inline rt::Event<BackendManager, bool, LoginType, bool, const std::optional<Error>&> onLoginEvent;
  // (success): the start-of-run backend work ended; false = go on without the backend.
  static inline rt::Event<BackendManager, bool> onBackendSetupCompleteEvent;
  // The server's replay of each finished game, as it answers (also for games sent long before).
  static inline rt::Event<BackendManager, const backend::GameResultRecord&> onGameVerifiedEvent;

  BackendManager();

  // --- set-up ---
  void setTitleID(std::string titleID) { link_.setTitleID(std::move(titleID)); }
  const std::string& titleID() const { return link_.titleID(); }
  // The avatar URL for the compact profile.
  void setProfileURL(std::string url) { playerData_.setProfileURL(std::move(url)); }
  const std::string& profileURL() const { return playerData_.profileURL(); }
  // The scene's achievements keeper (the manager outlives scenes; each scene sets its own).
  void setAchievements(rt::Handle<AchievementsHandler> handler) { link_.setAchievements(std::move(handler)); }
  AchievementsHandler* achievements() const { return link_.achievements(); }
  // The client that carries every request; null leaves the backend unreachable.
  void setClient(std::unique_ptr<backend::BackendClient> client);

  // --- the parts ---
  // The client, the gate and the presenter (where the player sees the manager's work).
  BackendLink& link() { return link_; }
  BackendLogin& login() { return login_; }
  BackendPlayerData& playerData() { return playerData_; }
  BackendStatistics& statistics() { return statistics_; }
  BackendLeaderboards& leaderboards() { return leaderboards_; }
  BackendSocial& social() { return social_; }
  VerifiedGames& games() { return games_; }
  const VerifiedGames& games() const { return games_; }
  BackendAccount& account() { return account_; }
  BackendShop& shop() { return shop_; }

  // --- state ---
  // True once a login succeeded in this run.
  bool loggedInToCurrentSession() const { return link_.loggedIn(); }
  bool isNewAccount() const { return login_.isNewAccount(); }
  // -1: none chosen in this run.
  int guestAvatarIndex() const { return playerData_.guestAvatarIndex(); }
  void setGuestAvatarIndex(int index) { playerData_.setGuestAvatarIndex(index); }
  const std::string& guestname() const { return playerData_.guestname(); }
  void setGuestname(std::string name) { playerData_.setGuestname(std::move(name)); }
  int winCount() const { return statistics_.winCount(); }
  void winCount(int value) { statistics_.winCount(value); }
  const std::map<std::string, backend::UserDataRecord>& completeUserData() const {
    return playerData_.completeUserData();
  }
  const std::map<std::string, std::string>& completeTitleData() const { return playerData_.completeTitleData(); }
  const std::vector<backend::StatisticValue>& completePlayerStatistics() const {
    return statistics_.completePlayerStatistics();
  }
  const std::optional<std::vector<backend::FriendInfo>>& friends() const { return social_.friends(); }
  const BackendLeaderboards::FakeProfiles& fakeProfiles() const { return leaderboards_.fakeProfiles(); }

  // --- login and loading (BackendLogin) ---
  void Login(LoginType loginType) { login_.Login(loginType); }
  void LoginAsGuest() { login_.LoginAsGuest(); }
  void OnLoginEvent(bool success, LoginType type, bool isNew, const std::optional<Error>& error) {
    login_.OnLoginEvent(success, type, isNew, error);
  }
  void ProcessPlayerDataPayLoad(const backend::PlayerCombinedInfoResultPayload& payload) {
    login_.ProcessPlayerDataPayLoad(payload);
  }
  void OnBackendError(const Error& error) { login_.OnBackendError(error); }

  // --- user data, display name, avatars (BackendPlayerData) ---
  const backend::UserDataRecord* GetLcoalPlayerTitleDataValue(const std::string& key) const {
    return playerData_.GetLcoalPlayerTitleDataValue(key);
  }
  std::string GetLocalPlayerTitleData(const std::string& key) const { return playerData_.GetLocalPlayerTitleData(key); }
  void UpdateUserData(const std::string& key, const std::string& value, bool isPrivateUserData) override {
    playerData_.UpdateUserData(key, value, isPrivateUserData);
  }
  void UpdateUserTitleDisplayName(const std::string& name) { playerData_.UpdateUserTitleDisplayName(name); }
  void GetPlayerTitleData(const std::string& accountID, const std::string& key, ResultCallback callback) {
    playerData_.GetPlayerTitleData(accountID, key, std::move(callback));
  }
  void GetLocalPlayerProfileImage(ImageCallback callback) override {
    playerData_.GetLocalPlayerProfileImage(std::move(callback));
  }
  void GetProfileImage(const std::string& accountID, int avatarIndex, ImageCallback callback) override {
    playerData_.GetProfileImage(accountID, avatarIndex, std::move(callback));
  }

  // --- statistics and leaderboards (BackendStatistics, BackendLeaderboards) ---
  void SubmitStatistic(const std::string& statisticName, int statisticValue) {
    statistics_.SubmitStatistic(statisticName, statisticValue);
  }
  void GetPlayerStatisticValue(const std::string& statisticName, const std::function<void(bool, float)>& callback) {
    statistics_.GetPlayerStatisticValue(statisticName, callback);
  }
  void GetPlayerStatistic(const std::string& statisticName, std::function<void(bool, int)> callback) {
    statistics_.GetPlayerStatistic(statisticName, std::move(callback));
  }
  void GetLeaderboardAroundCurrentUser(const std::string& leaderboardName, int maxResultsCount, GetLeaderboard callback) {
    leaderboards_.GetLeaderboardAroundCurrentUser(leaderboardName, maxResultsCount, std::move(callback));
  }
  void GetTopPlayersLeaderboard(const std::string& leaderboardName, int maxResultsCount, GetLeaderboard callback,
                                int startPosition = 0) {
    leaderboards_.GetTopPlayersLeaderboard(leaderboardName, maxResultsCount, std::move(callback), startPosition);
  }
  void GetFriendsLeaderboardAroundCurrentUser(const std::string& leaderboardName, int maxResultsCount,
                                              GetLeaderboard callback) {
    leaderboards_.GetFriendsLeaderboardAroundCurrentUser(leaderboardName, maxResultsCount, std::move(callback));
  }
  void GetLeaderboardForFakeMP() { leaderboards_.GetLeaderboardForFakeMP(); }

  // --- friends, news, events (BackendSocial, BackendAnalytics) ---
  void GetFriendsList(GetFriends callback) { social_.GetFriendsList(std::move(callback)); }
  void AddFriend(const std::string& friendAccountID, ResultCallback callback) {
    social_.AddFriend(friendAccountID, std::move(callback));
  }
  void RemoveFriend(const std::string& friendAccountID, ResultCallback callback) {
    social_.RemoveFriend(friendAccountID, std::move(callback));
  }
  void FetchTitleNews(GetTitleNews callback) { social_.FetchTitleNews(std::move(callback)); }
  void LogEvent(GameEvents eventName, const EventBody& body) { analytics_.LogEvent(eventName, body); }

  // --- PlayerProfileServices ---
  bool ProfileLoggedIn() const override { return link_.loggedIn(); }
  AchievementsHandler* ProfileAchievements() const override { return link_.achievements(); }
  int ProfileAvatarIndex() const override { return playerData_.guestAvatarIndex(); }
  std::string ProfileAvatarURL() const override { return playerData_.profileURL(); }
  int ProfileWinCount() const override { return statistics_.winCount(); }
  void ChangeVirtualCurrency(const std::string& currencyCode, int amount, bool add, const std::string& reason,
                             std::function<void(int)> onSuccess,
                             std::function<void(const std::string&)> onError) override;
  void PlayCoinJingle() override;

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void start() override;
  void update() override;

 private:
  // The device starts over as a new guest: the account's preferences, progress, kept game and
  // held deals go (the language stays), and the next login makes a new account.
  void ForgetAccount();

  // Declared in dependency order: each part refers only to those above it.
  BackendLink link_;
  BackendAnalytics analytics_{link_};
  BackendPlayerData playerData_{link_, analytics_};
  BackendStatistics statistics_{link_, analytics_};
  BackendLeaderboards leaderboards_{link_, analytics_};
  BackendSocial social_{link_, analytics_};
  VerifiedGames games_;
  BackendLogin login_;
  BackendAccount account_;
  BackendShop shop_{link_};

  rt::Subscription loginSubscription_;
  bool reachableShown_ = true;    // what the client was last told of the network
  std::size_t notKeptShown_ = 0;  // writes the client could not keep, as last told
};
