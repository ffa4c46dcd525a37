// BackendManager: the shop. Both operations need the connection now (nothing is kept for later):
// a purchase the device could not confirm is simply tried again with the same key.
#include "backend/BackendManager.h"
#include "player/Currency.h"
#include "player/PlayerPreference.h"
#include "player/PlayerProfile.h"
#include "runtime/Log.h"

namespace {

// The server's balance after a purchase becomes the one shown, as a login's would.
void showBalance(int balance) {
  if (auto* c = PlayerProfile::currency()) c->showBalance(balance);
  PlayerPreference::coins(balance);
}

}  // namespace

bool BackendManager::GetShop(ShopAnswer callback) {
  if (!gateOpen() || !client_) return false;
  client_->getShopItems(
      {}, [callback](const backend::ShopResult& r) { if (callback) callback(true, r, std::nullopt); },
      [callback](const Error& e) {
        rt::Log::info("GetShop failed: " + e.errorMessage);
        if (callback) callback(false, backend::ShopResult{}, e);
      });
  return true;
}

bool BackendManager::BuyShopItem(const std::string& itemId, const std::string& key, ShopAnswer callback) {
  if (!gateOpen() || !client_) return false;
  client_->buyShopItem(
      {itemId, key},
      [callback, itemId](const backend::ShopResult& r) {
        rt::Log::info("BuyShopItem " + itemId + (r.repeated ? " (repeated)" : "") + " balance " +
                      std::to_string(r.balance));
        showBalance(r.balance);
        if (callback) callback(true, r, std::nullopt);
      },
      [callback, itemId](const Error& e) {
        rt::Log::info("BuyShopItem " + itemId + " failed: " + e.errorMessage);
        if (callback) callback(false, backend::ShopResult{}, e);
      });
  return true;
}
