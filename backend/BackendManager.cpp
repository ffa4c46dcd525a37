// BackendManager, in three parts: lifecycle, the guest login and loading the stored progress
// (reconciled with the local data); user data, the display name, other players' data, friends,
// news, events and the avatar lookups; statistics and leaderboards.
//
// The login answer, OnLoginEvent and ProcessPlayerDataPayLoad run as one uninterrupted sequence
// on the main thread; the writes they start are answered later.
#include "backend/BackendManager.h"

#include <algorithm>
#include <charconv>

#include "backend/UpdateUserData.h"
#include "core/ExtensionUtils.h"
#include "core/Game.h"
#include "player/PlayerPreference.h"
#include "player/PlayerProfile.h"
#include "runtime/Device.h"
#include "runtime/Format.h"
#include "runtime/Log.h"
#include "runtime/Runtime.h"
#include "runtime/Translator.h"

using backend::BackendErrorCode;

void BackendManager::awake() { claimInstance(); }

void BackendManager::onEnable() {
  loginSubscription_ = onLoginEvent.add(
      [this](bool success, LoginType type, bool isNew, const std::optional<Error>& error) {
        OnLoginEvent(success, type, isNew, error);
      });
}

void BackendManager::onDisable() { loginSubscription_.reset(); }

void BackendManager::start() {
  if (client_) client_->setTitleId(titleID);
}

void BackendManager::update() {
  // The lane does not try again while offline, and tries what it keeps when the network returns.
  const bool reachable = Game::isConnectedToInternet();
  if (client_ && reachable != reachableShown_) client_->setReachable(reachable);
  reachableShown_ = reachable;
  // A long outage filled the unsent writes: the player hears that progress may not reach the server.
  const std::size_t notKept = client_ ? client_->writesNotKept() : 0;
  if (notKept > notKeptShown_)
    if (auto* p = presenter.get()) p->notify(rt::tr("Too much progress waits for the server: some may not be kept"));
  notKeptShown_ = notKept;
}

bool BackendManager::gateOpen() const { return Game::isConnectedToInternet() && loggedInToCurrentSession; }

double BackendManager::secondsSinceStart() const {
  return std::chrono::duration<double>(runtime().clock().now() - startTime_).count();
}

void BackendManager::setSplashStatus(const std::string& text) const {
  if (auto* p = presenter.get()) p->setSplashStatus(text);
}

int BackendManager::ParseInt(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return (ec == std::errc() && ptr == end) ? value : 0;
}

void BackendManager::Login(LoginType loginType) {
  startTime_ = runtime().clock().now();
  if (!Game::isConnectedToInternet()) {
    if (auto* p = presenter.get()) p->alert(rt::tr("No Internet"), rt::tr("Check your Internet connection"), rt::tr("OK"), {});
    onBackendSetupCompleteEvent.raise(false);
    return;
  }
  if (loginType == LoginType::Guest) LoginAsGuest();
}

void BackendManager::LoginAsGuest() { sendGuestLogin(""); }

void BackendManager::sendGuestLogin(const std::string& transferCode) {
  setSplashStatus(rt::tr("Logging in..."));
  rt::Log::info(transferCode.empty() ? "LoginAsGuest" : "LoginAsGuest with a transfer code");
  if (!client_) {
    Error error;
    error.error = BackendErrorCode::ServiceUnavailable;
    error.errorMessage = "No backend client is configured";
    onLoginError(error);
    return;
  }
  backend::LoginWithCustomIdRequest request;
  request.titleId = titleID;
  request.createAccount = true;
  request.customId = runtime().device().deviceUniqueIdentifier();
  request.transferCode = transferCode;
  auto& info = request.infoRequestParameters;
  info.getUserAccountInfo = info.getPlayerProfile = info.getUserVirtualCurrency = true;
  info.getTitleData = info.getUserData = info.getPlayerStatistics = true;
  info.profileConstraints.showAvatarUrl = info.profileConstraints.showDisplayName = true;
  rt::Handle<BackendManager> self(this);
  loginInProgress_ = true;
  client_->loginWithCustomId(
      request,
      [self](const backend::LoginResult& r) {
        if (auto* m = self.get()) m->onLoginSuccess(r);
      },
      [self](const Error& e) {
        if (auto* m = self.get()) m->onLoginError(e);
      });
}

void BackendManager::onLoginSuccess(const backend::LoginResult& result) {
  loginInProgress_ = false;
  if (!transferring_ && result.newlyCreated && PlayerPreference::transferCodeShown()) {
    // This device showed a transfer code and its account is no longer here: the code was used
    // on another device. It starts over as a new guest (the account this login made takes the
    // name the sign-up gives it).
    rt::Log::info("The account moved to another device; this one starts over as a new guest");
    ForgetAccount();
    auto* p = presenter.get();
    if (!p) return;
    p->hideLoadingOverlay();
    rt::Handle<BackendManager> self(this);
    p->alert(rt::tr("Your account moved"),
             rt::tr("Your account now plays on another device. This one starts over as a new guest."), rt::tr("OK"),
             [self] {
               auto* m = self.get();
               if (auto* shown = m ? m->presenter.get() : nullptr) shown->showSignUp();
             });
    return;
  }
  PlayerProfile::accountID(result.accountId);
  rt::Log::info("LoginAsGuest success accountID : " + result.accountId);
  onLoginEvent.raise(true, LoginType::Guest, result.newlyCreated, std::nullopt);
  PlayerPreference::loginType(LoginType::Guest);
  if (transferring_) {
    // The account brings its own name and avatar; this device takes them as its own.
    transferring_ = false;
    guestAvatarIndex = -1;
    ProcessPlayerDataPayLoad(result.infoResultPayload);
    PlayerPreference::playerName(PlayerProfile::playerName());
    PlayerPreference::avatarIndex(std::max(guestAvatarIndex, 0));
    PlayerPreference::Flush();
    return;
  }
  UpdateUserTitleDisplayName(PlayerPreference::playerName());
  if (guestAvatarIndex != -1) UpdateUserData(Game::PLAYERDATA_GUESTAVATARID, rt::str(guestAvatarIndex), false);
  ProcessPlayerDataPayLoad(result.infoResultPayload);
}

void BackendManager::onLoginError(const Error& error) {
  loginInProgress_ = false;
  transferring_ = false;
  onLoginEvent.raise(false, LoginType::None, false, error);
  OnBackendError(error);
  // Not logged in, so this sends nothing; kept so the failure path reads as every other one.
  LogEvent(GameEvents::GameError, EventBody("ShowLoadingScreenError", error.errorMessage));
}

std::string BackendManager::LoginErrorText(const Error& error) {
  const bool invalidParams = error.error == BackendErrorCode::InvalidParams;
  if (invalidParams && error.errorDetails.count("Password")) return rt::tr("Invalid Password");
  if (invalidParams && error.errorDetails.count("Username")) return rt::tr("Invalid Username");
  switch (error.error) {
    case BackendErrorCode::AccountNotFound:
      return rt::tr("Account not found. Register a new account, or log in with this device's identifier");
    case BackendErrorCode::AccountBanned:
      return rt::tr("Account Banned");
    case BackendErrorCode::TransferCodeRefused:
      return rt::tr("This transfer code does not work: check it, or show a new one on your other device");
    case BackendErrorCode::DeviceHasAccount:
      return rt::tr("This device already has an account of its own");
    case BackendErrorCode::InvalidUsernameOrPassword:
      return rt::tr("Invalid Username or Password");
    case BackendErrorCode::InvalidUsername:
      return rt::tr("Invalid Username");
    default:
      return rt::fill(rt::tr("Error {code}: {message}"), {{"code", rt::str(error.httpCode)}, {"message", error.errorMessage}});
  }
}

void BackendManager::OnLoginEvent(bool success, LoginType type, bool isNew, const std::optional<Error>& error) {
  rt::Log::info("OnLoginEvent : " + rt::str(success) + " LoginType " + toString(type) + " isNewAccount " +
                rt::str(isNew));
  loggedInToCurrentSession = success;
  if (success) {
    PlayerPreference::launchCount(PlayerPreference::launchCount() + 1);
    LogEvent(GameEvents::Login, EventBody("loginType", toString(type)));
    rt::Log::info("Login took " + rt::str(secondsSinceStart()) + " seconds");
    startTime_ = runtime().clock().now();
    PlayerPreference::loginType(type);
    PlayerPreference::isLoggedIn(true);
    isNewAccount = isNew;
    setSplashStatus(rt::tr("Fetching game progress data"));
    return;
  }
  if (!error) return;
  if (error->errorMessage.find("Cannot resolve") != std::string::npos)
    rt::Log::info("OnLoginEvent : the game backend service cannot be reached");
  rt::Log::info("OnLoginError : " + LoginErrorText(*error));
}

void BackendManager::OnBackendError(const Error& error) {
  if (PlayerPreference::isLoggedIn()) {
    rt::Log::info("Already logged in allow player to play the game");
    onBackendSetupCompleteEvent.raise(false);
    return;
  }
  // A first run that cannot log in, whatever the reason (a busy or throttling server answers as
  // an unreachable one), goes back to the sign-up instead of waiting on the splash for ever.
  auto* p = presenter.get();
  if (!p) return;
  p->hideLoadingOverlay();
  rt::Handle<BackendManager> self(this);
  const std::string body = error.error == BackendErrorCode::ServiceUnavailable
                               ? rt::tr("Could not connect to game server. \nCheck your Internet connection")
                               : rt::tr("Could not log in. \n") + LoginErrorText(error);
  p->alert(rt::tr("Alert"), body, rt::tr("OK"), [self] {
    rt::Log::info("Show login screen again");
    auto* m = self.get();
    if (auto* shown = m ? m->presenter.get() : nullptr) shown->showSignUp();
  });
}

void BackendManager::ProcessPlayerDataPayLoad(const backend::PlayerCombinedInfoResultPayload& payload) {
  // Coins: the backend balance replaces the local one.
  if (payload.userVirtualCurrency) {
    rt::Log::info("Virtual Currency Entry Found.");
    auto it = payload.userVirtualCurrency->find(Game::CURRENCY_COINS);
    const int coins = it == payload.userVirtualCurrency->end() ? 0 : it->second;
    rt::Log::info("OnGetCombinedAccountInfoSuccess : virtualCoins = " + rt::str(coins));
    PlayerProfile::InitCurrency(coins);
  } else {
    rt::Log::error("Virtual Currency Entry Not Found.");
  }

  // Name.
  if (payload.accountInfo && !payload.accountInfo->titleInfo.displayName.empty())
    PlayerProfile::playerName(payload.accountInfo->titleInfo.displayName);
  rt::Log::info("GetAccountInfo playerName " + PlayerProfile::playerName());
  if (PlayerProfile::playerName().empty()) UpdateUserTitleDisplayName(PlayerPreference::playerName());

  completeUserData = payload.userData.value_or(std::map<std::string, backend::UserDataRecord>{});
  completeTitleData = payload.titleData.value_or(std::map<std::string, std::string>{});
  completePlayerStatistics = payload.playerStatistics.value_or(std::vector<backend::StatisticValue>{});

  // Wins: counted by the server from verified games ("Score" is absent before the first).
  GetPlayerStatisticValue(Game::STATS_SCORE, [this](bool found, float value) {
    winCount_ = found ? static_cast<int>(value) : 0;
  });

  // Achievements.
  const auto* stored = GetLcoalPlayerTitleDataValue(Game::PLAYERDATA_ACHIEVEMENTS);
  if (auto* handler = achievements.get()) {
    if (stored && !stored->value.empty()) {
      handler->LoadAchievementsData(stored->value);
    } else {
      handler->CreateNewAchievementsData();
    }
  } else {
    rt::Log::error("ProcessPlayerDataPayLoad : no achievements handler in the scene");
  }

  // Ads flag.
  if (!GetLcoalPlayerTitleDataValue(Game::PLAYERDATA_ADSREMOVED))
    UpdateUserData(Game::PLAYERDATA_ADSREMOVED, "false", true);

  // Avatar: one chosen in this run wins and is written; otherwise the stored one is taken.
  const auto* avatar = GetLcoalPlayerTitleDataValue(Game::PLAYERDATA_GUESTAVATARID);
  if (avatar && guestAvatarIndex == -1) {
    guestAvatarIndex = std::max(ParseInt(avatar->value), 0);
  } else {
    if (guestAvatarIndex < 0) guestAvatarIndex = 0;
    UpdateUserData(Game::PLAYERDATA_GUESTAVATARID, rt::str(guestAvatarIndex), false);
  }

  // XP: the server's (it counts the games it verified; absent before the first), with the games
  // still waiting to be verified on top; the XP achievements follow it.
  const auto* xp = GetLcoalPlayerTitleDataValue(Game::PLAYERDATA_PLAYERXP);
  serverXp_ = xp ? std::max(ParseInt(xp->value), 0) : 0;
  serverXpKnown_ = true;
  PlayerProfile::playerXP(serverXp_ + PendingXP());
  rt::Log::info("GetAccountInfo playerXP " + rt::str(PlayerProfile::playerXP()));
  if (auto* handler = achievements.get()) handler->FollowXP(PlayerProfile::playerXP());

  fetchDeals();
  rt::Log::info("ProcessPlayerDataPayLoad took " + rt::str(secondsSinceStart()) + " seconds");

  auto version = completeTitleData.find(TITLEDATA_GAMEVERSION);
  if (version != completeTitleData.end()) Game::remoteGameVersion = ParseInt(version->second);

  onBackendSetupCompleteEvent.raise(true);
  GetLeaderboardForFakeMP();
}

const backend::UserDataRecord* BackendManager::GetLcoalPlayerTitleDataValue(const std::string& key) const {
  auto it = completeUserData.find(key);
  return it == completeUserData.end() ? nullptr : &it->second;
}

std::string BackendManager::GetLocalPlayerTitleData(const std::string& key) const {
  const auto* record = GetLcoalPlayerTitleDataValue(key);
  return record ? record->value : std::string();
}

void BackendManager::ChangeVirtualCurrency(const std::string& currencyCode, int amount, bool add,
                                           const std::string& reason,
                                           std::function<void(int)> onSuccess,
                                           std::function<void(const std::string&)> onError) {
  if (!client_) return;
  auto ok = [onSuccess](const backend::ModifyUserVirtualCurrencyResult& r) {
    if (onSuccess) onSuccess(r.balance);
  };
  auto fail = [onError](const Error& e) {
    if (onError) onError(e.errorMessage);
  };
  if (add) {
    client_->addUserVirtualCurrency({currencyCode, amount, reason}, ok, fail);
  } else {
    client_->subtractUserVirtualCurrency({currencyCode, amount}, ok, fail);
  }
}

void BackendManager::PlayCoinJingle() {
  if (auto* p = presenter.get()) p->playCoinSound();
}

// --- user data, display name, other players' data, friends, news, events, avatars ---

namespace {
// The failure handler shared by the friend-list changes: the caller hears the error text, the
// log gets `logText`, and (while the manager lives) the backend a GameError under `bodyKey`.
backend::OnError friendChangeFailed(rt::Handle<BackendManager> self, BackendManager::ResultCallback callback,
                                    const char* logText, const char* bodyKey) {
  return [self, callback = std::move(callback), logText, bodyKey](const BackendManager::Error& e) {
    if (callback) callback(false, e.errorMessage);
    rt::Log::info(logText);
    if (auto* m = self.get()) m->LogEvent(GameEvents::GameError, EventBody(bodyKey, e.errorMessage));
  };
}
}  // namespace

void BackendManager::UpdateUserData(const std::string& key, const std::string& value, bool isPrivateUserData) {
  if (!CanKeepWrites()) return;
  ::UpdateUserData::Start(rt::Handle<BackendManager>(this), key, value, isPrivateUserData);
}

bool BackendManager::CanKeepWrites() const {
  // A device that logged in before keeps what the player changes (offline, or while the server
  // cannot be reached) for that account's next login.
  return client_ && (gateOpen() || PlayerPreference::isLoggedIn());
}

std::size_t BackendManager::UnsyncedWrites() const { return client_ ? client_->unsentWrites() : 0; }

std::string BackendManager::FirstWord(const std::string& name) {
  return std::string(ExtensionUtils::UpToWhiteSpace(name));
}

std::string BackendManager::DisplayNameProblem(const std::string& name) {
  // The service's name rules, written here for the catalogue: the text is the player's to read.
  [[maybe_unused]] static constexpr const char* kFaults[] = {
      rt::trMark("The name is not valid text"), rt::trMark("The name must not contain control characters"),
      rt::trMark("The name must not contain text direction controls"),
      rt::trMark("The name must contain visible characters"),
      rt::trMark("The name stacks too many accents on one letter")};
  const std::string problem = backend::BackendClient::displayNameProblem(name);
  return problem.empty() ? problem : rt::tr(problem);
}

void BackendManager::UpdateUserTitleDisplayName(const std::string& name) {
  if (!CanKeepWrites()) return;
  const std::string displayName = FirstWord(name);
  rt::Log::info("Updating User Display name : " + displayName);
  rt::Handle<BackendManager> self(this);
  client_->updateUserTitleDisplayName(
      {displayName},
      [self, displayName](const backend::UpdateUserTitleDisplayNameResult& r) {
        rt::Log::info("UpdateUserTitleDisplayNameCallBackSuccess : " + r.displayName);
        PlayerProfile::playerName(displayName);
        auto* m = self.get();
        if (auto* p = m ? m->presenter.get() : nullptr) p->setShownName(PlayerProfile::playerName());
      },
      [self, displayName](const Error& e) {
        rt::Log::error("UpdateUserTitleDisplayNameCallBackError : " + e.errorMessage + " request.DisplayName " +
                       displayName);
        if (auto* m = self.get())
          m->LogEvent(GameEvents::GameError, EventBody("UpdateUserTitleDisplayNameError", e.errorMessage));
      });
}

void BackendManager::GetPlayerTitleData(const std::string& accountID, const std::string& key,
                                        ResultCallback callback) {
  if (!gateOpen() || !client_) return;
  backend::GetUserDataRequest request;
  request.accountId = accountID;
  request.keys = {key};
  rt::Handle<BackendManager> self(this);
  client_->getUserData(
      request,
      [callback, key, accountID](const backend::GetUserDataResult& r) {
        if (r.data.empty()) {
          rt::Log::info("No user data available " + key + " " + accountID);
          if (callback) callback(false, {});
          return;
        }
        auto it = r.data.find(key);
        if (callback) callback(true, it == r.data.end() ? std::string() : it->second.value);
      },
      [self, callback](const Error& e) {
        rt::Log::info("Got error retrieving user data:\n" + e.errorMessage);
        if (callback) callback(false, {});
        if (auto* m = self.get()) m->LogEvent(GameEvents::GameError, EventBody("GetPlayerTitleDataError", e.errorMessage));
      });
}

void BackendManager::GetFriendsList(GetFriends callback) {
  if (!gateOpen() || !client_) return;
  rt::Log::info("GetFriendsList");
  backend::GetFriendsListRequest request;
  request.includeLinkedAccountFriends = true;
  request.profileConstraints.showDisplayName = true;
  request.profileConstraints.showAvatarUrl = true;
  request.profileConstraints.showLastLogin = true;
  rt::Handle<BackendManager> self(this);
  client_->getFriendsList(
      request,
      [self, callback](const backend::GetFriendsListResult& r) {
        rt::Log::info("GetFriendsList success " + rt::str(r.friends.size()));
        if (auto* m = self.get()) {
          m->friends = r.friends;
          m->RewardFriends(static_cast<int>(r.friends.size()));
        }
        if (callback) callback(true, r.friends);
      },
      [self, callback](const Error& e) {
        if (callback) callback(false, {});
        rt::Log::info("GetFriendsListError : " + e.errorMessage);
        if (auto* m = self.get()) m->LogEvent(GameEvents::GameError, EventBody("GetFriendsListError", e.errorMessage));
      });
}

void BackendManager::AddFriend(const std::string& friendAccountID, ResultCallback callback) {
  if (!gateOpen() || !client_) return;
  rt::Handle<BackendManager> self(this);
  client_->addFriend(
      {friendAccountID},
      [self, callback](const backend::FriendChangeResult&) {
        rt::Log::info("Friend added successfully!");
        if (auto* m = self.get()) {
          if (auto* a = m->achievements.get()) {
            for (const char* id : {"add1friend", "add10friends", "add25friends"}) a->IncrementAchievement(id, 1);
          }
          m->GetFriendsList({});
        }
        if (callback) callback(true, "success");
      },
      [self, callback, fail = friendChangeFailed(self, callback, "Friend add failed!", "AddFriendError")](const Error& e) {
        fail(e);
        // An add whose answer was lost answers "already a friend" when tried again: the friend
        // record exists, so its reward is paid from the list.
        if (e.error == BackendErrorCode::FriendAlreadyAdded)
          if (auto* m = self.get()) m->GetFriendsList({});
      });
}

void BackendManager::RewardFriends(int count) {
  auto* a = achievements.get();
  if (!a) return;
  for (const char* id : {"add1friend", "add10friends", "add25friends"}) {
    const auto* record = a->Find(id);
    if (record && !record->completed && record->completedSteps < count)
      a->IncrementAchievement(id, count - record->completedSteps);
  }
}

void BackendManager::RemoveFriend(const std::string& friendAccountID, ResultCallback callback) {
  if (!gateOpen() || !client_) return;
  client_->removeFriend(
      {friendAccountID},
      [callback](const backend::FriendChangeResult&) {
        rt::Log::info("Friend removed successfully!");
        if (callback) callback(true, "success");
      },
      friendChangeFailed(rt::Handle<BackendManager>(this), callback, "Friend remove failed!", "RemoveFriendError"));
}

void BackendManager::FetchTitleNews(GetTitleNews callback) {
  if (!client_) return;
  client_->getTitleNews(
      {1},
      [callback](const backend::GetTitleNewsResult& r) {
        rt::Log::info("Got latest news! " + rt::str(r.news.size()));
        if (!callback) return;
        if (r.news.empty()) {
          callback(false, "", "");
        } else {
          callback(true, r.news.front().title, r.news.front().body);
        }
      },
      [callback](const Error& e) {
        if (callback) callback(false, "", "");
        rt::Log::error(e.GenerateErrorReport());
      });
}

void BackendManager::LogEvent(GameEvents eventName, const EventBody& body) {
  if (!loggedInToCurrentSession || !client_) return;
  backend::WriteEventRequest request;
  request.eventName = toString(eventName);
  request.body[body.key] = body.value;
  client_->writeTitleEvent(
      request, [text = body.BeautyString()](const backend::WriteEventResult&) {
        rt::Log::info("LogEvent success :  " + text);
      },
      [](const Error& e) { rt::Log::info("LogEvent failed :  " + e.errorMessage); });
}

std::string BackendManager::avatarSprite(int index) const { return gameData.GetAvatarByIndex(index); }

void BackendManager::GetLocalPlayerProfileImage(ImageCallback callback) {
  if (guestAvatarIndex >= 0) return;
  rt::Handle<BackendManager> self(this);
  GetPlayerTitleData(PlayerProfile::accountID(), Game::PLAYERDATA_GUESTAVATARID,
                     [self, callback](bool success, const std::string& value) {
                       auto* m = self.get();
                       if (!success) {
                         if (callback) callback({});
                         return;
                       }
                       if (!m) return;
                       m->guestAvatarIndex = ParseInt(value);
                       if (callback) callback(m->avatarSprite(m->guestAvatarIndex));
                     });
}

void BackendManager::GetProfileImage(const std::string& accountID, int avatarIndex, ImageCallback callback) {
  if (avatarIndex >= 0) return;
  rt::Handle<BackendManager> self(this);
  GetPlayerTitleData(accountID, Game::PLAYERDATA_GUESTAVATARID, [self, callback](bool success, const std::string& value) {
    if (!callback) return;
    if (!success) {
      callback({});
      return;
    }
    if (auto* m = self.get()) callback(m->avatarSprite(ParseInt(value)));
  });
}

// --- statistics and leaderboards ---
// Every leaderboard request asks for the entries' display name and avatar URL and nothing else.

namespace {
backend::PlayerProfileViewConstraints entryProfile() {
  backend::PlayerProfileViewConstraints c;
  c.showDisplayName = true;
  c.showAvatarUrl = true;
  return c;
}

// The answer shared by the leaderboard requests: logs "<logName> entries N", hands the entries on.
backend::OnSuccess<backend::GetLeaderboardResult> leaderboardLoaded(const char* logName,
                                                                    BackendManager::GetLeaderboard callback) {
  return [logName, callback = std::move(callback)](const backend::GetLeaderboardResult& r) {
    rt::Log::info(std::string(logName) + " entries " + rt::str(r.leaderboard.size()));
    if (callback) callback(true, r.leaderboard);
  };
}
}  // namespace

void BackendManager::SubmitStatistic(const std::string& statisticName, int statisticValue) {
  if (!CanKeepWrites()) return;  // kept, like the game's other progress, until the server has it
  rt::Log::info("SubmitStats : " + rt::str(statisticValue));
  backend::UpdatePlayerStatisticsRequest request;
  request.statistics.push_back({statisticName, statisticValue, std::nullopt});
  rt::Handle<BackendManager> self(this);
  client_->updatePlayerStatistics(
      request, [statisticName](const auto&) { rt::Log::info("SubmitStats Success " + statisticName); },
      [self, statisticName, statisticValue](const Error& e) {
        rt::Log::error("SubmitStatsError " + e.errorMessage);
        if (auto* m = self.get())
          m->LogEvent(GameEvents::GameError,
                      EventBody("SubmitStatsError",
                                e.errorMessage + "key " + statisticName + " value " + rt::str(statisticValue)));
      });
}

void BackendManager::GetPlayerStatisticValue(const std::string& statisticName,
                                             const std::function<void(bool, float)>& callback) {
  for (const auto& s : completePlayerStatistics) {
    if (s.statisticName != statisticName) continue;
    if (callback) callback(true, static_cast<float>(s.value));
    return;
  }
  if (callback) callback(false, -1.0f);
}

void BackendManager::GetPlayerStatistic(const std::string& statisticName, std::function<void(bool, int)> callback) {
  if (!gateOpen() || !client_) return;
  backend::GetPlayerStatisticsRequest request;
  request.statisticNames = {statisticName};
  client_->getPlayerStatistics(
      request,
      [callback](const backend::GetPlayerStatisticsResult& r) {
        if (!callback) return;
        if (r.statistics.empty()) {
          callback(false, -1);
        } else {
          callback(true, r.statistics.front().value);
        }
      },
      [callback](const Error& e) {
        rt::Log::info("GetStats Error " + e.errorMessage);
        if (callback) callback(false, -1);
      });
}

backend::OnError BackendManager::leaderboardFailed(const char* bodyKey, const char* logPrefix, bool withReport,
                                                   GetLeaderboard callback) {
  rt::Handle<BackendManager> self(this);
  return [self, bodyKey, logPrefix, withReport, callback = std::move(callback)](const Error& e) {
    auto* m = self.get();
    if (!m) return;
    rt::Log::error(logPrefix + e.errorMessage + (withReport ? " " + e.GenerateErrorReport() : std::string()));
    if (callback) callback(false, {});
    m->LogEvent(GameEvents::GameError, EventBody(bodyKey, e.errorMessage));
  };
}

void BackendManager::GetLeaderboardAroundCurrentUser(const std::string& leaderboardName, int maxResultsCount,
                                                     GetLeaderboard callback) {
  rt::Log::info("GetLeaderboardAroundCurrentUser");
  if (!gateOpen() || !client_) return;
  backend::GetLeaderboardAroundPlayerRequest request;
  request.statisticName = leaderboardName;
  request.maxResultsCount = maxResultsCount;
  request.profileConstraints = entryProfile();
  client_->getLeaderboardAroundPlayer(request, leaderboardLoaded("GetLeaderboardAroundCurrentUser", callback),
                                      leaderboardFailed("GetLeaderboardAroundCurrentUserError",
                                                        "GetLeaderboardAroundCurrentUserSuccessFailed ", false,
                                                        callback));
}

void BackendManager::GetTopPlayersLeaderboard(const std::string& leaderboardName, int maxResultsCount,
                                              GetLeaderboard callback, int startPosition) {
  if (!gateOpen() || !client_) return;
  rt::Log::info("GetTopPlayersLeaderboard " + leaderboardName);
  backend::GetLeaderboardRequest request;
  request.statisticName = leaderboardName;
  request.startPosition = startPosition;
  request.maxResultsCount = maxResultsCount;
  request.profileConstraints = entryProfile();
  client_->getLeaderboard(request, leaderboardLoaded("GetTopPlayersLeaderboard", callback),
                          leaderboardFailed("GetTopPlayersLeaderboardError", "GetTopPlayersLeaderboardError ", true,
                                            callback));
}

void BackendManager::GetFriendsLeaderboardAroundCurrentUser(const std::string& leaderboardName, int maxResultsCount,
                                                            GetLeaderboard callback) {
  rt::Log::info("GetFriendsLeaderboardAroundCurrentUser");
  if (!gateOpen() || !client_) return;
  backend::GetFriendLeaderboardAroundPlayerRequest request;
  request.statisticName = leaderboardName;
  request.maxResultsCount = maxResultsCount;
  request.profileConstraints = entryProfile();
  client_->getFriendLeaderboardAroundPlayer(
      request, leaderboardLoaded("GetFriendsLeaderboardAroundCurrentUser", callback),
      leaderboardFailed("GetFriendsLeaderboardAroundCurrentUserError", "GetLeaderboardAroundCurrentUserSuccessFailed ",
                        false, callback));
}

void BackendManager::GetLeaderboardForFakeMP() {
  rt::Handle<BackendManager> self(this);
  GetLeaderboardAroundCurrentUser(Game::STATS_HIGHSCORE, 25, [self](bool success, const LeaderboardEntries& entries) {
    auto* m = self.get();
    if (!m || !success) return;  // a failed fetch keeps the previous list
    std::vector<std::unique_ptr<FakeProfile>> list;
    for (const auto& entry : entries) {
      if (entry.accountId == PlayerProfile::accountID()) continue;
      list.push_back(std::make_unique<FakeProfile>(entry.displayName, entry.accountId));
    }
    m->fakeProfiles = std::move(list);
  });
}
