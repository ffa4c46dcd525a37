// BackendLink: the gate reads the device's network through Game and the preferences' memory
// of an earlier login.
#include "backend/BackendLink.h"

#include "core/Game.h"
#include "player/PlayerPreference.h"

bool BackendLink::gateOpen() const { return Game::isConnectedToInternet() && loggedIn_; }

bool BackendLink::canKeepWrites() const { return client_ && (gateOpen() || PlayerPreference::isLoggedIn()); }

void BackendLink::setSplashStatus(const std::string& text) const {
  if (auto* p = presenter()) p->setSplashStatus(text);
}
