// BackendLogin: the login answer runs its steps in a fixed order, because the writes it makes
// are sent only once OnLoginEvent (raised first) has marked the run as logged in.
#include "backend/BackendLogin.h"

#include <algorithm>

#include "backend/LoginReconciliation.h"
#include "core/Game.h"
#include "player/PlayerPreference.h"
#include "player/PlayerProfile.h"
#include "runtime/Format.h"
#include "runtime/Log.h"
#include "runtime/Translator.h"

using backend::BackendErrorCode;

// OnLoginEvent restarts startTime_ on success, so the two timing log lines cover separate
// stretches: first the login request, then the loading of its answer.
double BackendLogin::secondsSinceStart() const {
  return std::chrono::duration<double>(hooks_.now() - startTime_).count();
}

void BackendLogin::Login(LoginType loginType) {
  startTime_ = hooks_.now();
  if (!Game::isConnectedToInternet()) {
    if (auto* p = link_.presenter())
      p->alert(rt::tr("No Internet"), rt::tr("Check your Internet connection"), rt::tr("OK"), {});
    hooks_.setupComplete(false);
    return;
  }
  if (loginType == LoginType::Guest) LoginAsGuest();
}

void BackendLogin::LoginAsGuest() { sendGuestLogin(""); }

void BackendLogin::LoginWithTransferCode(const std::string& code) {
  startTime_ = hooks_.now();
  if (!Game::isConnectedToInternet()) {
    if (auto* p = link_.presenter())
      p->alert(rt::tr("No Internet"), rt::tr("Check your Internet connection"), rt::tr("OK"), {});
    // Unlike Login, this path does not announce the set-up: nothing has been sent or changed, and
    // the player can enter the code again.
    return;
  }
  // Set before sending, because without a client sendGuestLogin fails inside the call and
  // onLoginError has to find the flag there to clear it.
  transferring_ = true;
  sendGuestLogin(code);
}

void BackendLogin::sendGuestLogin(const std::string& transferCode) {
  link_.setSplashStatus(rt::tr("Logging in..."));
  rt::Log::info(transferCode.empty() ? "LoginAsGuest" : "LoginAsGuest with a transfer code");
  auto* client = link_.client();
  // A missing client ends in the same handler as a refused request, but at once, before
  // loginInProgress_ is set. ServiceUnavailable makes OnBackendError choose its "Could not
  // connect" text.
  if (!client) {
    Error error;
    error.error = BackendErrorCode::ServiceUnavailable;
    error.errorMessage = "No backend client is configured";
    onLoginError(error);
    return;
  }
  backend::LoginWithCustomIdRequest request;
  request.titleId = link_.titleID();
  // A device the server does not know gets its account from this same request; newlyCreated in the
  // answer tells the two cases apart.
  request.createAccount = true;
  request.customId = hooks_.deviceId();
  request.transferCode = transferCode;
  auto& info = request.infoRequestParameters;
  // The stored progress is asked for along with the login, so load works from this one answer and
  // needs no second request for it.
  info.getUserAccountInfo = info.getPlayerProfile = info.getUserVirtualCurrency = true;
  info.getTitleData = info.getUserData = info.getPlayerStatistics = true;
  info.profileConstraints.showAvatarUrl = info.profileConstraints.showDisplayName = true;
  // The answer may come after this object is gone; the handle then gives null and the answer is
  // dropped.
  rt::Handle<BackendLogin> self(this);
  loginInProgress_ = true;
  client->loginWithCustomId(
      request,
      [self](const backend::LoginResult& r) {
        if (auto* l = self.get()) l->onLoginSuccess(r);
      },
      [self](const Error& e) {
        if (auto* l = self.get()) l->onLoginError(e);
      });
}

void BackendLogin::onLoginSuccess(const backend::LoginResult& result) {
  loginInProgress_ = false;
  // An ordinary first run also has newlyCreated true, but no transfer code was shown there, so it
  // goes on to the normal path below.
  if (!transferring_ && result.newlyCreated && PlayerPreference::transferCodeShown()) {
    // This device showed a transfer code and its account is no longer here: the code was used
    // on another device. It starts over as a new guest (the account this login made takes the
    // name the sign-up gives it).
    rt::Log::info("The account moved to another device; this one starts over as a new guest");
    // This branch returns before loginAnswered, so the run stays logged out and no set-up is
    // announced; the sign-up leads to the next login. The account is forgotten even when there is
    // no presenter to say so.
    hooks_.forgetAccount();
    auto* p = link_.presenter();
    if (!p) return;
    p->hideLoadingOverlay();
    rt::Handle<BackendLogin> self(this);
    p->alert(rt::tr("Your account moved"),
             rt::tr("Your account now plays on another device. This one starts over as a new guest."), rt::tr("OK"),
             [self] {
               auto* l = self.get();
               if (auto* shown = l ? l->link_.presenter() : nullptr) shown->showSignUp();
             });
    return;
  }
  PlayerProfile::accountID(result.accountId);
  rt::Log::info("LoginAsGuest success accountID : " + result.accountId);
  // The hook raises onLoginEvent, and the manager's subscription to it calls OnLoginEvent, which
  // opens the gate. That must have happened before the name, avatar and progress writes below.
  hooks_.loginAnswered(true, LoginType::Guest, result.newlyCreated, std::nullopt);
  PlayerPreference::loginType(LoginType::Guest);
  if (transferring_) {
    // The account brings its own name and avatar (the reconciliation's last row).
    transferring_ = false;
    // -1 means none chosen. load hands this value to the reconciliation, so an avatar picked here
    // before the transfer does not compete with the account's own.
    parts_.playerData.setGuestAvatarIndex(-1);
    load(result.infoResultPayload, true);
    return;
  }
  parts_.playerData.UpdateUserTitleDisplayName(PlayerPreference::playerName());
  // Avatar 3 is sent as the text "3"; with -1 nothing is sent.
  if (const int avatar = parts_.playerData.guestAvatarIndex(); avatar != -1)
    parts_.playerData.UpdateUserData(Game::PLAYERDATA_GUESTAVATARID, rt::str(avatar), false);
  ProcessPlayerDataPayLoad(result.infoResultPayload);
}

void BackendLogin::onLoginError(const Error& error) {
  loginInProgress_ = false;
  // Cleared on failure too, or the next plain guest login would be handled as a transfer.
  transferring_ = false;
  hooks_.loginAnswered(false, LoginType::None, false, error);
  OnBackendError(error);
  // Not logged in, so this sends nothing; kept so the failure path reads as every other one.
  parts_.analytics.LogEvent(GameEvents::GameError, EventBody("ShowLoadingScreenError", error.errorMessage));
}

std::string BackendLogin::LoginErrorText(const Error& error) {
  const bool invalidParams = error.error == BackendErrorCode::InvalidParams;
  // Checked before the switch, which has no case for InvalidParams. If both details are present
  // the password is reported; if neither is, the default applies, so code 400 with message "Bad"
  // reads "Error 400: Bad".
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

void BackendLogin::OnLoginEvent(bool success, LoginType type, bool isNew, const std::optional<Error>& error) {
  rt::Log::info("OnLoginEvent : " + rt::str(success) + " LoginType " + toString(type) + " isNewAccount " +
                rt::str(isNew));
  // Comes first because the Login event below is sent only when the run counts as logged in.
  link_.setLoggedIn(success);
  if (success) {
    PlayerPreference::launchCount(PlayerPreference::launchCount() + 1);
    parts_.analytics.LogEvent(GameEvents::Login, EventBody("loginType", toString(type)));
    rt::Log::info("Login took " + rt::str(secondsSinceStart()) + " seconds");
    startTime_ = hooks_.now();
    PlayerPreference::loginType(type);
    // This mark is kept in the preferences, apart from the link's flag for this run, and a failed
    // login does not clear it. It is what lets a later run go on without the server in
    // OnBackendError and lets canKeepWrites accept writes.
    PlayerPreference::isLoggedIn(true);
    isNewAccount_ = isNew;
    link_.setSplashStatus(rt::tr("Fetching game progress data"));
    return;
  }
  if (!error) return;
  if (error->errorMessage.find("Cannot resolve") != std::string::npos)
    rt::Log::info("OnLoginEvent : the game backend service cannot be reached");
  rt::Log::info("OnLoginError : " + LoginErrorText(*error));
}

void BackendLogin::OnBackendError(const Error& error) {
  // Asks about any earlier login of this device, not this run's: such a player goes on without the
  // backend.
  if (PlayerPreference::isLoggedIn()) {
    rt::Log::info("Already logged in allow player to play the game");
    hooks_.setupComplete(false);
    return;
  }
  // A first run that cannot log in, whatever the reason (a busy or throttling server answers as
  // an unreachable one), goes back to the sign-up instead of waiting on the splash for ever.
  auto* p = link_.presenter();
  if (!p) return;
  p->hideLoadingOverlay();
  rt::Handle<BackendLogin> self(this);
  // A banned account, for example, reads "Could not log in." followed by "Account Banned" on the
  // next line.
  const std::string body = error.error == BackendErrorCode::ServiceUnavailable
                               ? rt::tr("Could not connect to game server. \nCheck your Internet connection")
                               : rt::tr("Could not log in. \n") + LoginErrorText(error);
  // The set-up is not announced on this path; the player returns to the sign-up once the alert is
  // confirmed. The presenter is looked up again then, since it may have changed or gone.
  p->alert(rt::tr("Alert"), body, rt::tr("OK"), [self] {
    rt::Log::info("Show login screen again");
    auto* l = self.get();
    if (auto* shown = l ? l->link_.presenter() : nullptr) shown->showSignUp();
  });
}

void BackendLogin::ProcessPlayerDataPayLoad(const backend::PlayerCombinedInfoResultPayload& payload) {
  load(payload, false);
}

// Takes a snapshot of the device, lets reconcile decide everything from it and the payload, then
// applies the result. The snapshot has to come first, because the steps below overwrite the name
// and avatar it reads.
void BackendLogin::load(const backend::PlayerCombinedInfoResultPayload& payload, bool transferred) {
  auto& data = parts_.playerData;
  LoginReconciliation::Device device;
  device.chosenAvatar = data.guestAvatarIndex();
  device.shownName = PlayerProfile::playerName();
  device.pendingXp = parts_.games.PendingXP();
  device.transferred = transferred;
  const auto r = LoginReconciliation::reconcile(payload, device);

  // Without a coin entry the profile keeps the coins it has.
  if (r.coins) {
    rt::Log::info("Virtual Currency Entry Found.");
    rt::Log::info("OnGetCombinedAccountInfoSuccess : virtualCoins = " + rt::str(*r.coins));
    PlayerProfile::InitCurrency(*r.coins);
  } else {
    rt::Log::error("Virtual Currency Entry Not Found.");
  }

  if (r.name) PlayerProfile::playerName(*r.name);
  rt::Log::info("GetAccountInfo playerName " + PlayerProfile::playerName());
  // Sends the name from the preferences, not the profile name that may just have been set.
  if (r.sendName) data.UpdateUserTitleDisplayName(PlayerPreference::playerName());

  // A section absent from the payload is loaded as an empty one instead of being skipped.
  data.load(payload.userData.value_or(std::map<std::string, backend::UserDataRecord>{}),
            payload.titleData.value_or(std::map<std::string, std::string>{}));
  parts_.statistics.load(payload.playerStatistics.value_or(std::vector<backend::StatisticValue>{}));
  // Set after the statistics are loaded, so the reconciled win count has the last word.
  parts_.statistics.winCount(r.wins);

  if (auto* handler = link_.achievements()) {
    if (r.achievements) {
      handler->LoadAchievementsData(*r.achievements);
    } else {
      // No stored achievements: the keeper starts a new set.
      handler->CreateNewAchievementsData();
    }
  } else {
    rt::Log::error("ProcessPlayerDataPayLoad : no achievements handler in the scene");
  }

  if (r.writeAdsRemoved) data.UpdateUserData(Game::PLAYERDATA_ADSREMOVED, "false", true);

  data.setGuestAvatarIndex(r.avatar);
  if (r.writeAvatar) data.UpdateUserData(Game::PLAYERDATA_GUESTAVATARID, rt::str(r.avatar), false);

  // Verified games shown later add to the server's XP; the XP achievements follow the total.
  parts_.games.setServerXp(r.serverXp);
  PlayerProfile::playerXP(r.xp);
  rt::Log::info("GetAccountInfo playerXP " + rt::str(PlayerProfile::playerXP()));
  // Must follow the loading or creation of the achievements above, so that the XP total is applied
  // to this account's set.
  if (auto* handler = link_.achievements()) handler->FollowXP(PlayerProfile::playerXP());

  parts_.games.fetchDeals();
  rt::Log::info("ProcessPlayerDataPayLoad took " + rt::str(secondsSinceStart()) + " seconds");

  if (r.gameVersion) Game::remoteGameVersion = *r.gameVersion;

  // Announced only now, so listeners find the coins, name, statistics, avatar and XP already in
  // place. The leaderboard request for the fake opponents comes after and does not delay them.
  hooks_.setupComplete(true);
  parts_.leaderboards.GetLeaderboardForFakeMP();

  // Copies the reconciled account into this device's preferences, so it has to run after the
  // profile name and avatar are set. An avatar of -1 is stored as 0, while 3 stays 3.
  if (r.adoptAccount) {
    PlayerPreference::playerName(PlayerProfile::playerName());
    PlayerPreference::avatarIndex(std::max(data.guestAvatarIndex(), 0));
    PlayerPreference::Flush();
  }
}
