// PlayerProfile: the local player's name, XP, coins and backend account identifier, all static.
//
// Every read and write picks its store by the device's connectivity at that moment:
// connected, the values live in memory (filled by the login) and changes go to the backend
// (XP as user data "playerXP", coins through Currency); not connected, they go to the local
// preferences. The two stores are independent, except for XP: it is one value, kept in the
// preference in both modes and given to the backend (which keeps it until the server has it),
// so XP earned offline or while the server cannot be reached is neither lost nor counted twice.
// Nothing clears the profile in a run (Reset() exists for tests). Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "player/Currency.h"
#include "player/PlayerProfileCC.h"
#include "player/PlayerProfileServices.h"
#include "runtime/Event.h"

class PlayerProfile {
 public:
  static inline rt::Event<PlayerProfile, const std::string&> onPlayerNameUpdatedEvent;  // the assigned name
  static inline rt::Event<PlayerProfile, int> onPlayerXPModifiedEvent;                  // the stored XP

  PlayerProfile() = delete;

  static std::string playerName();
  static void playerName(const std::string& value);
  // Negative values are stored as 0. Until the first assignment of the run it reads the preference.
  static int playerXP();
  static void playerXP(int value);
  // The connected balance when there is one, else the "coins" preference.
  static int totalCoins();

  static const std::string& accountID() { return accountID_; }
  static void accountID(const std::string& value) { accountID_ = value; }
  // The connected-mode balance, or null before a login that carried one.
  static Currency* currency() { return currency_.get(); }

  // Replaces the balance object (raising its creation event) and the "coins" preference.
  static void InitCurrency(int initialCoins);
  // Adds or removes XP; an increase also advances the XP achievements by `amount`.
  static void UpdatePlayerXP(int amount, bool increase);
  // Connected with a balance: through Currency. Otherwise (offline, or no balance object yet)
  // the "coins" preference changes and the jingle plays; it never goes below 0.
  // `reason`: what pays the coins, e.g. "achievement:rateus" (the server pays only what it can check).
  static void AddCoins(int amount, const std::string& reason = "");
  static void SubtractCoins(int amount);

  static void GetProfileImage(const std::string& accountID, int avatarIndex,
                              PlayerProfileServices::ImageCallback callback);
  // Offline: nothing, the callback never runs.
  static void GetLocalPlayerProfileImage(PlayerProfileServices::ImageCallback callback);

  static PlayerProfileCC GetProfileCC();
  static std::string GetProfileCCJSON();
  // Empty on absent/empty text (with an error line) and on text that is not a profile.
  static std::optional<PlayerProfileCC> ParseProfileCCJSON(const std::string& json);

  // The scene set-up installs the backend manager here; `life` reports when it is gone (a
  // Trackable's token).
  static void InstallServices(PlayerProfileServices* services, std::weak_ptr<const void> life);
  // The installed services while they live, else null.
  static PlayerProfileServices* Services();

  // Back to the state at process start (tests).
  static void Reset();

 private:
  static void changeCoins(int amount, bool add, const std::string& reason = "");

  static inline std::unique_ptr<Currency> currency_;
  static inline std::string accountID_;
  static inline std::string playerName_ = "Player";
  static inline int xp_ = 0;
  static inline bool xpSet_ = false;  // xp_ was assigned in this run
  static inline PlayerProfileServices* services_ = nullptr;
  static inline std::weak_ptr<const void> servicesLife_;
};
