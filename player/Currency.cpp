// Currency: local balance first, then the jingle, the backend request and the preference.
#include "player/Currency.h"

#include <algorithm>
#include <limits>

#include "core/Game.h"
#include "player/PlayerPreference.h"
#include "player/PlayerProfile.h"
#include "player/PlayerProfileServices.h"
#include "runtime/Format.h"
#include "runtime/Log.h"

Currency::Currency(int initialCoins) : totalCoins_(std::max(initialCoins, 0)) {
  OnPlayerCoinsUpdatedEvent.raise(0, totalCoins_);
}

// A negative value becomes 0. No event is raised here; showBalance adds that for callers whose
// listeners must follow.
void Currency::totalCoins(int value) { totalCoins_ = std::max(value, 0); }

void Currency::showBalance(int balance) {
  const int before = totalCoins_;
  totalCoins(balance);
  OnPlayerCoinsUpdatedEvent.raise(before, totalCoins_);
}

void Currency::AddCoins(int amount, const std::string& reason) { change(amount, true, reason); }
void Currency::SubtractCoins(int amount) { change(amount, false, ""); }

void Currency::change(int amount, bool add, const std::string& reason) {
  const int old = totalCoins_;
  // Computed in long long because old + amount can exceed the int range, as can negating the
  // lowest int. A balance of 30 minus 50 gives -20, which the clamp turns into 0.
  const long long next = static_cast<long long>(old) + (add ? amount : -static_cast<long long>(amount));
  totalCoins_ = static_cast<int>(std::clamp<long long>(next, 0, std::numeric_limits<int>::max()));
  auto* services = PlayerProfile::Services();
  // The order differs by direction: listeners hear of a gain before the jingle, and of a spend
  // after it.
  if (add) {
    OnPlayerCoinsUpdatedEvent.raise(old, totalCoins_);
    if (services) services->PlayCoinJingle();
  } else {
    if (services) services->PlayCoinJingle();
    OnPlayerCoinsUpdatedEvent.raise(old, totalCoins_);
  }
  if (services) {
    // Sends the amount as requested, not the clamped local difference.
    services->ChangeVirtualCurrency(Game::CURRENCY_COINS, amount, add, reason,
                                    add ? AddCoinsSuccess : SubtractCoinsSuccess,
                                    add ? AddCoinsError : SubtractCoinsError);
  }
  // Reads totalCoins_ afresh, so a change made by a subscriber during the event is stored too.
  PlayerPreference::coins(totalCoins_);
}

// The reply is only logged; totalCoins_ keeps the value computed locally until showBalance or the
// setter replaces it.
void Currency::AddCoinsSuccess(int balance) { rt::Log::info("Coins Updated. Balance : " + rt::str(balance)); }
void Currency::SubtractCoinsSuccess(int balance) { AddCoinsSuccess(balance); }
void Currency::AddCoinsError(const std::string& errorMessage) {
  rt::Log::info("Coins Updated Failed. Balance : " + errorMessage);
}
void Currency::SubtractCoinsError(const std::string& errorMessage) { AddCoinsError(errorMessage); }
