// FakeProfile: the avatar lookup answers through a handle, so a list replaced meanwhile is safe.
#include "backend/FakeProfile.h"

#include "backend/BackendManager.h"
#include "core/Game.h"

FakeProfile::FakeProfile(std::string name, std::string id) : playerName(std::move(name)), accountID(std::move(id)) {
  auto* manager = BackendManager::instance();
  if (!manager) return;
  rt::Handle<FakeProfile> self(this);
  manager->GetPlayerTitleData(accountID, Game::PLAYERDATA_GUESTAVATARID, [self](bool success, const std::string& value) {
    if (auto* p = self.get(); p && success) p->guestAvatarID = BackendPlayerData::ParseInt(value);
  });
}
