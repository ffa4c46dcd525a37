// FakeProfile: another real player near the local one on the high-score leaderboard, shown as
// a simulated opponent. Its avatar index fills in when the backend answers the
// "guestAvatarID" lookup started at construction (0 until then, and when there is none).
// Owned by BackendManager::fakeProfiles; the lookup's answer reaches it through a handle.
#pragma once

#include <string>

#include "runtime/Handle.h"

class FakeProfile : public rt::Trackable {
 public:
  // Starts the avatar lookup through the live backend manager.
  FakeProfile(std::string playerName, std::string accountID);

  std::string playerName;
  std::string accountID;
  int guestAvatarID = 0;
};
