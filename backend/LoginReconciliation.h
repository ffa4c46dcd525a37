// LoginReconciliation: which side wins, item by item, when what the server keeps for the
// account (the login's combined answer) and what this device has differ. Each item's rule is
// one row of a table, decided from the two sides alone; the login applies the outcome (its
// writes, log lines and order are the login's). Pure: no I/O, no state.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/client/BackendRecords.h"

class LoginReconciliation {
 public:
  using Server = backend::PlayerCombinedInfoResultPayload;

  // The title-data entry that carries the multiplayer game version.
  static constexpr const char* TITLEDATA_GAMEVERSION = "multiplayerGameVersion";

  // What this device brings to the login.
  struct Device {
    int chosenAvatar = -1;     // picked in this run; -1: none
    std::string shownName;     // the profile's name in memory
    int pendingXp = 0;         // XP of finished games the server has not verified yet
    bool transferred = false;  // the account came to this device with a transfer code
  };

  // What the login does, item by item.
  struct Outcome {
    std::optional<int> coins;                 // the balance to take; none: the answer has no currency
    std::optional<std::string> name;          // the server's name to take; none: the profile's stays
    bool sendName = false;                    // the name is still empty: send this device's
    int wins = 0;
    std::optional<std::string> achievements;  // the stored document to load; none: a fresh one
    bool writeAdsRemoved = false;             // write "adsRemoved" = "false"
    int avatar = 0;
    bool writeAvatar = false;                 // write "guestAvatarID" = avatar
    int serverXp = 0;
    int xp = 0;                               // the profile's: the server's with the pending on top
    std::optional<int> gameVersion;           // for Game::remoteGameVersion, when the title data has it
    bool adoptAccount = false;                // the account's name and avatar become this device's preferences

    bool operator==(const Outcome&) const = default;
  };

  struct Rule {
    const char* item;
    const char* rule;  // which side wins, in a sentence
    void (*decide)(const Server& server, const Device& device, Outcome& out);
  };

  // Every rule, in the order the login applies them.
  static const std::vector<Rule>& rules();
  // The rule of `item`, or null.
  static const Rule* find(std::string_view item);
  // Every rule applied to a fresh outcome.
  static Outcome reconcile(const Server& server, const Device& device);
};
