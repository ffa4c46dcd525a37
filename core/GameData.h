// GameData: the data asset authored with the project: avatar pictures offered in the sign-up
// and shown for the local player, and the store identifiers the share text links to.
// A plain value; the game session holds the one instance the scene set-up fills in.
#pragma once

#include <string>
#include <vector>

#include "runtime/DrawList.h"

struct GameData {
  std::vector<std::string> avatars;  // sprite paths; an avatar index points into this list
  rt::Color onlineColor{0, 1, 0, 1};
  rt::Color offlineColor{1, 0, 0, 1};
  std::string appleAppID;
  std::string macAppID;

  // Logs "GetAvatarByIndex <index>". An index outside `avatars` gives the empty sprite and an
  // error line.
  std::string GetAvatarByIndex(int index) const;

  // The local player's avatar. `guestAvatarIndex` is the backend manager's field: a negative one
  // is set to 0 first. An index past the end gives the empty sprite and an error line.
  std::string GetLocalPlayerAvatar(int& guestAvatarIndex) const;
};
