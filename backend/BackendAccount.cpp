// BackendManager: the account itself. A transfer code moves it to another device; "My data"
// reads what the server keeps about it; deleting it removes that on the server, and then the
// device forgets it and starts over as a new guest.
#include "backend/BackendManager.h"
#include "core/Game.h"
#include "player/PlayerPreference.h"
#include "player/PlayerProfile.h"
#include "runtime/Log.h"
#include "runtime/Runtime.h"
#include "runtime/Translator.h"

void BackendManager::LoginWithTransferCode(const std::string& code) {
  startTime_ = runtime().clock().now();
  if (!Game::isConnectedToInternet()) {
    if (auto* p = presenter.get()) p->alert(rt::tr("No Internet"), rt::tr("Check your Internet connection"), rt::tr("OK"), {});
    return;
  }
  transferring_ = true;
  sendGuestLogin(code);
}

namespace {
// The failure half of an account request: the caller hears the server's message.
backend::OnError tellFailure(BackendManager::ResultCallback callback, const char* what) {
  return [callback, what](const BackendManager::Error& e) {
    rt::Log::info(std::string(what) + " failed: " + e.errorMessage);
    if (callback) callback(false, e.errorMessage);
  };
}
}  // namespace

void BackendManager::GetTransferCode(ResultCallback callback) {
  if (!client_ || !gateOpen()) {
    if (callback) callback(false, rt::tr("Connect to the game server first"));
    return;
  }
  client_->getTransferCode(
      {},
      [callback](const backend::GetTransferCodeResult& r) {
        // Should the code be used elsewhere, this device learns at its next login.
        PlayerPreference::transferCodeShown(true);
        PlayerPreference::Flush();
        if (callback) callback(true, r.code);
      },
      tellFailure(callback, "GetTransferCode"));
}

void BackendManager::ExportMyData(ResultCallback callback) {
  if (!client_ || !gateOpen()) {
    if (callback) callback(false, rt::tr("Connect to the game server first"));
    return;
  }
  client_->exportAccount(
      {}, [callback](const backend::ExportAccountResult& r) { if (callback) callback(true, r.json); },
      tellFailure(callback, "ExportMyData"));
}

void BackendManager::DeleteAccount(ResultCallback callback) {
  if (!client_ || !gateOpen()) {
    if (callback) callback(false, rt::tr("Connect to the game server first"));
    return;
  }
  rt::Handle<BackendManager> self(this);
  client_->deleteAccount(
      {},
      [self, callback](const backend::DeleteAccountResult& r) {
        std::int64_t rows = 0;
        for (const auto& [kind, count] : r.removed) rows += count;
        rt::Log::info("DeleteAccount removed " + std::to_string(rows) + " records");
        if (auto* m = self.get()) m->ForgetAccount();
        if (callback) callback(true, rt::trn("{n} record was removed", "{n} records were removed", rows));
      },
      tellFailure(callback, "DeleteAccount"));
}

void BackendManager::ForgetAccount() {
  PlayerPreference::StartOver();
  PlayerProfile::Reset();
  PlayerProfile::accountID("");
  loggedInToCurrentSession = false;
  isNewAccount = false;
  guestAvatarIndex = -1;
  guestname.clear();
  completeUserData.clear();
  completePlayerStatistics.clear();
  friends.reset();
  fakeProfiles.reset();
  winCount_ = 0;
  serverXp_ = 0;
  serverXpKnown_ = false;
  lastVerified_.reset();
  daily_.clear();
  dealsBelongTo("");
}
