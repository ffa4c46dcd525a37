// BackendManager: lifecycle, the guest login, loading the stored progress and reconciling it
// with the local data. The login answer, OnLoginEvent and ProcessPlayerDataPayLoad run as one
// uninterrupted sequence on the main thread; the writes they start are answered later.
#include "backend/BackendManager.h"

#include <algorithm>
#include <charconv>

#include "core/Game.h"
#include "player/PlayerPreference.h"
#include "player/PlayerProfile.h"
#include "runtime/Device.h"
#include "runtime/Format.h"
#include "runtime/Log.h"
#include "runtime/Runtime.h"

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
    if (auto* p = presenter.get()) p->alert("No Internet", "Check your Internet connection", "OK", {});
    onBackendSetupCompleteEvent.raise(false);
    return;
  }
  if (loginType == LoginType::Guest) LoginAsGuest();
}

void BackendManager::LoginAsGuest() {
  setSplashStatus("Logging in...");
  rt::Log::info("LoginAsGuest");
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
  auto& info = request.infoRequestParameters;
  info.getUserAccountInfo = info.getPlayerProfile = info.getUserVirtualCurrency = true;
  info.getTitleData = info.getUserData = info.getPlayerStatistics = true;
  info.profileConstraints.showAvatarUrl = info.profileConstraints.showDisplayName = true;
  rt::Handle<BackendManager> self(this);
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
  PlayerProfile::accountID(result.accountId);
  rt::Log::info("LoginAsGuest success accountID : " + result.accountId);
  onLoginEvent.raise(true, LoginType::Guest, result.newlyCreated, std::nullopt);
  PlayerPreference::loginType(LoginType::Guest);
  UpdateUserTitleDisplayName(PlayerPreference::playerName());
  if (guestAvatarIndex != -1) UpdateUserData(Game::PLAYERDATA_GUESTAVATARID, rt::str(guestAvatarIndex), false);
  ProcessPlayerDataPayLoad(result.infoResultPayload);
}

void BackendManager::onLoginError(const Error& error) {
  onLoginEvent.raise(false, LoginType::None, false, error);
  OnBackendError(error);
  // Not logged in, so this sends nothing; kept so the failure path reads as every other one.
  LogEvent(GameEvents::GameError, EventBody("ShowLoadingScreenError", error.errorMessage));
}

std::string BackendManager::LoginErrorText(const Error& error) {
  const bool invalidParams = error.error == BackendErrorCode::InvalidParams;
  if (invalidParams && error.errorDetails.count("Password")) return "Invalid Password";
  if (invalidParams && error.errorDetails.count("Username")) return "Invalid Username";
  switch (error.error) {
    case BackendErrorCode::AccountNotFound:
      return "Account not found. Register a new account, or log in with this device's identifier";
    case BackendErrorCode::AccountBanned:
      return "Account Banned";
    case BackendErrorCode::InvalidUsernameOrPassword:
      return "Invalid Username or Password";
    case BackendErrorCode::InvalidUsername:
      return "Invalid Username";
    default:
      return "Error " + rt::str(error.httpCode) + ": " + error.errorMessage;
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
    setSplashStatus("Fetching game progress data");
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
  if (error.error != BackendErrorCode::ServiceUnavailable) return;
  auto* p = presenter.get();
  if (!p) return;
  p->hideLoadingOverlay();
  rt::Handle<BackendManager> self(this);
  p->alert("Alert", "Could not connect to game server. \nCheck your Internet connection", "OK", [self] {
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

  // Wins.
  GetPlayerStatisticValue(Game::STATS_SCORE, [this](bool found, float value) {
    if (found) {
      winCount_ = static_cast<int>(value);
    } else {
      winCount_ = 0;
      SubmitStatistic(Game::STATS_SCORE, 0);
    }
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

  // XP: the stored value replaces the in-memory one (and is written back while connected).
  if (const auto* xp = GetLcoalPlayerTitleDataValue(Game::PLAYERDATA_PLAYERXP)) {
    PlayerProfile::playerXP(ParseInt(xp->value));
    rt::Log::info("GetAccountInfo playerXP " + rt::str(PlayerProfile::playerXP()));
  } else {
    UpdateUserData(Game::PLAYERDATA_PLAYERXP, "0", true);
  }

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
    client_->addUserVirtualCurrency({currencyCode, amount}, ok, fail);
  } else {
    client_->subtractUserVirtualCurrency({currencyCode, amount}, ok, fail);
  }
}

void BackendManager::PlayCoinJingle() {
  if (auto* p = presenter.get()) p->playCoinSound();
}
