// Currency: the coin balance while connected. Created at login with the backend's balance;
// every change is applied here at once, sent to the backend's virtual currency "CN" (the
// request carries the amount asked for) and copied into the local "coins" preference. The
// backend's answer is only logged: the next login's balance brings the two together again.
//
// Invariant: the balance is never negative. Main thread only.
#pragma once

#include <string>

#include "runtime/Event.h"

class Currency {
 public:
  // (previous balance, new balance): at creation (0, balance) and on every add and subtract.
  static inline rt::Event<Currency, int, int> OnPlayerCoinsUpdatedEvent;

  // A negative initial balance is stored as 0.
  explicit Currency(int initialCoins);
  Currency(const Currency&) = delete;
  Currency& operator=(const Currency&) = delete;

  int totalCoins() const { return totalCoins_; }
  // Stores the value (negative as 0) and raises nothing.
  void totalCoins(int value);
  // Makes `balance` (negative as 0) the one shown, as a login's would be, and raises
  // (previous, new). Sends nothing and leaves the preference alone.
  void showBalance(int balance);

  // `reason`: what pays the coins (see PlayerProfileServices::ChangeVirtualCurrency).
  void AddCoins(int amount, const std::string& reason = "");
  void SubtractCoins(int amount);

  // Answers of the backend requests; they only log, so they outlive any one Currency.
  static void AddCoinsSuccess(int balance);
  static void SubtractCoinsSuccess(int balance);
  static void AddCoinsError(const std::string& errorMessage);
  static void SubtractCoinsError(const std::string& errorMessage);

 private:
  void change(int amount, bool add, const std::string& reason);

  int totalCoins_ = 0;
};
