// BackendShop: the shop's items and buying one. Both need the connection now (nothing is kept
// for later): a purchase the device could not confirm is tried again by the player with the
// same key, which the server answers as repeated instead of paying twice. A purchase's answer
// becomes the shown balance. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "backend/BackendLink.h"

class BackendShop {
 public:
  // (success, the shop as the server answered, the error when not): on the main thread.
  using ShopAnswer =
      std::function<void(bool success, const backend::ShopResult& shop, const std::optional<backend::BackendError>& error)>;

  explicit BackendShop(const BackendLink& link) : link_(link) {}

  // False when the gate is closed (offline, or no login this run): nothing is sent and the
  // callback never runs.
  bool GetShop(ShopAnswer callback);
  // `key`: the same for every try of one purchase, so a retry never pays twice.
  bool BuyShopItem(const std::string& itemId, const std::string& key, ShopAnswer callback);

 private:
  const BackendLink& link_;
};
