// BackendShop: the server's balance after a purchase replaces the shown one, as a login's would.
#include "backend/BackendShop.h"

#include "player/Currency.h"
#include "player/PlayerPreference.h"
#include "player/PlayerProfile.h"
#include "runtime/Log.h"

namespace {

// Sends the shop requests and, after a purchase, puts the server's balance into both the live
// currency object, when there is one, and PlayerPreference. The lambdas capture the callback by
// value and nothing of the BackendShop, so they need no handle and an answer still counts after
// the object is gone. The returned bool tells whether a request was sent, not whether it
// succeeded.
void showBalance(int balance) {
  if (auto* c = PlayerProfile::currency()) c->showBalance(balance);
  PlayerPreference::coins(balance);
}

}  // namespace

bool BackendShop::GetShop(ShopAnswer callback) {
  auto* client = link_.client();
  if (!link_.gateOpen() || !client) return false;
  client->getShopItems(
      {}, [callback](const backend::ShopResult& r) { if (callback) callback(true, r, std::nullopt); },
      [callback](const backend::BackendError& e) {
        rt::Log::info("GetShop failed: " + e.errorMessage);
        if (callback) callback(false, backend::ShopResult{}, e);
      });
  return true;
}

bool BackendShop::BuyShopItem(const std::string& itemId, const std::string& key, ShopAnswer callback) {
  auto* client = link_.client();
  if (!link_.gateOpen() || !client) return false;
  client->buyShopItem(
      {itemId, key},
      [callback, itemId](const backend::ShopResult& r) {
        rt::Log::info("BuyShopItem " + itemId + (r.repeated ? " (repeated)" : "") + " balance " +
                      std::to_string(r.balance));
        // The balance is set before the callback runs, so the callback already sees it. It is a
        // total, not a difference, so a repeated answer does not add anything twice.
        showBalance(r.balance);
        if (callback) callback(true, r, std::nullopt);
      },
      [callback, itemId](const backend::BackendError& e) {
        rt::Log::info("BuyShopItem " + itemId + " failed: " + e.errorMessage);
        if (callback) callback(false, backend::ShopResult{}, e);
      });
  return true;
}
