// BackendManager: the parts are wired here; what is left is the lifecycle, the events the parts
// report through, forgetting the account across the parts, the network watch and the coins.
#include "backend/BackendManager.h"

#include "core/Game.h"
#include "player/PlayerPreference.h"
#include "player/PlayerProfile.h"
#include "runtime/Device.h"
#include "runtime/Runtime.h"
#include "runtime/Translator.h"

BackendManager::BackendManager()
    : games_(link_, analytics_, statistics_,
             [](const backend::GameResultRecord& game) { onGameVerifiedEvent.raise(game); }),
      login_(link_, {analytics_, playerData_, statistics_, leaderboards_, games_},
             {[](bool success, LoginType type, bool isNew, const std::optional<Error>& error) {
                onLoginEvent.raise(success, type, isNew, error);
              },
              [](bool success) { onBackendSetupCompleteEvent.raise(success); }, [this] { ForgetAccount(); },
              [this] { return runtime().clock().now(); },
              [this] { return runtime().device().deviceUniqueIdentifier(); }}),
      account_(link_, [this] { ForgetAccount(); }) {}

void BackendManager::awake() { claimInstance(); }

// The manager listens to its own login event, so raising onLoginEvent is what runs OnLoginEvent
// and sets the session flag. The listener captures a plain `this`, which is why onDisable has to
// give the subscription up.
void BackendManager::onEnable() {
  loginSubscription_ = onLoginEvent.add(
      [this](bool success, LoginType type, bool isNew, const std::optional<Error>& error) {
        OnLoginEvent(success, type, isNew, error);
      });
}

void BackendManager::onDisable() { loginSubscription_.reset(); }

void BackendManager::start() {
  if (auto* client = link_.client()) client->setTitleId(link_.titleID());
}

void BackendManager::update() {
  auto* client = link_.client();
  // The lane does not try again while offline, and tries what it keeps when the network returns.
  const bool reachable = Game::isConnectedToInternet();
  if (client && reachable != reachableShown_) client->setReachable(reachable);
  reachableShown_ = reachable;
  // A long outage filled the unsent writes: the player hears that progress may not reach the server.
  const std::size_t notKept = client ? client->writesNotKept() : 0;
  if (notKept > notKeptShown_)
    if (auto* p = link_.presenter()) p->notify(rt::tr("Too much progress waits for the server: some may not be kept"));
  notKeptShown_ = notKept;
}

void BackendManager::setClient(std::unique_ptr<backend::BackendClient> client) {
  link_.setClient(std::move(client));
  games_.listen();
}

void BackendManager::ForgetAccount() {
  PlayerPreference::StartOver();
  PlayerProfile::Reset();
  PlayerProfile::accountID("");
  link_.setLoggedIn(false);
  login_.forget();
  playerData_.forget();
  statistics_.forget();
  social_.forget();
  leaderboards_.forget();
  games_.forget();
}

void BackendManager::ChangeVirtualCurrency(const std::string& currencyCode, int amount, bool add,
                                           const std::string& reason, std::function<void(int)> onSuccess,
                                           std::function<void(const std::string&)> onError) {
  auto* client = link_.client();
  if (!client) return;
  auto ok = [onSuccess](const backend::ModifyUserVirtualCurrencyResult& r) {
    if (onSuccess) onSuccess(r.balance);
  };
  auto fail = [onError](const Error& e) {
    if (onError) onError(e.errorMessage);
  };
  if (add) {
    client->addUserVirtualCurrency({currencyCode, amount, reason}, ok, fail);
  } else {
    client->subtractUserVirtualCurrency({currencyCode, amount}, ok, fail);
  }
}

void BackendManager::PlayCoinJingle() {
  if (auto* p = link_.presenter()) p->playCoinSound();
}
