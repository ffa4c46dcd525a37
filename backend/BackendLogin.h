// BackendLogin: the start of every run: the guest login identified by the device (or by a
// transfer code read off another device), loading the stored progress from the login's answer
// and reconciling it with this device's (LoginReconciliation), the player-facing handling of a
// failed login, and the announcement that the backend is set up.
//
// The login answer, OnLoginEvent and ProcessPlayerDataPayLoad run as one uninterrupted sequence
// on the main thread; the writes they start are answered later. The two announcements go
// through the hooks the backend manager gives (it raises its events from them). Main thread
// only.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "backend/BackendAnalytics.h"
#include "backend/BackendLeaderboards.h"
#include "backend/BackendLink.h"
#include "backend/BackendPlayerData.h"
#include "backend/BackendStatistics.h"
#include "backend/VerifiedGames.h"
#include "core/GameEnums.h"
#include "runtime/Handle.h"

class BackendLogin : public rt::Trackable {
 public:
  using Error = backend::BackendError;
  // What the login tells the rest of the game, and what it asks of the manager.
  struct Hooks {
    // (success, type, isNewAccount, error): a login request was answered.
    std::function<void(bool, LoginType, bool, const std::optional<Error>&)> loginAnswered;
    // (success): the start-of-run backend work ended; false = go on without the backend.
    std::function<void(bool)> setupComplete;
    // The device starts over as a new guest.
    std::function<void()> forgetAccount;
    // The runtime's "now" (for the timing log lines) and the device's unique identifier.
    std::function<std::chrono::system_clock::time_point()> now;
    std::function<std::string()> deviceId;
  };
  // The parts the login loads into.
  struct Parts {
    BackendAnalytics& analytics;
    BackendPlayerData& playerData;
    BackendStatistics& statistics;
    BackendLeaderboards& leaderboards;
    VerifiedGames& games;
  };

  BackendLogin(BackendLink& link, Parts parts, Hooks hooks) : link_(link), parts_(parts), hooks_(std::move(hooks)) {}

  // Offline: the "No Internet" alert and setup complete with false. A guest login is sent;
  // any other type does nothing.
  void Login(LoginType loginType);
  void LoginAsGuest();
  // Logs in with a transfer code read off another device: the account moves to this device and
  // loads as a login does (its name and avatar are the account's). A refused code alerts and
  // goes back to the sign-up.
  void LoginWithTransferCode(const std::string& code);
  // The manager's own handler of the login-answered event.
  void OnLoginEvent(bool success, LoginType type, bool isNewAccount, const std::optional<Error>& error);
  // Loads and reconciles the stored progress, then announces the set-up.
  void ProcessPlayerDataPayLoad(const backend::PlayerCombinedInfoResultPayload& payload);
  // The player-facing handling of a failed login.
  void OnBackendError(const Error& error);
  // The player-facing text for a login error (no "OnLoginError : " prefix).
  static std::string LoginErrorText(const Error& error);

  // A login request has been sent and not yet answered.
  bool loginInProgress() const { return loginInProgress_; }
  // Whether the last successful login created the account.
  bool isNewAccount() const { return isNewAccount_; }
  void forget() { isNewAccount_ = false; }

 private:
  // The guest login, bringing the account of `transferCode` here first when it is not empty.
  void sendGuestLogin(const std::string& transferCode);
  void onLoginSuccess(const backend::LoginResult& result);
  void onLoginError(const Error& error);
  // ProcessPlayerDataPayLoad; `transferred`: the account came with a transfer code.
  void load(const backend::PlayerCombinedInfoResultPayload& payload, bool transferred);
  double secondsSinceStart() const;

  BackendLink& link_;
  Parts parts_;
  Hooks hooks_;
  std::chrono::system_clock::time_point startTime_;
  bool isNewAccount_ = false;
  bool loginInProgress_ = false;
  bool transferring_ = false;  // the login in progress brings an account from another device
};
