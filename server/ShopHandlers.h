// The shop. Prices come from the title data (kShopTitleDataKey), so the title's operators set
// them; a title configuration without one sells at the built-in prices. A purchase is one
// storage transaction (balance checked, coins taken, item recorded); its idempotency key makes a
// retried or repeated request answer the same purchase instead of buying twice. Thread-safe.
#pragma once

#include "server/ApiCall.h"
#include "server/ServiceContext.h"

namespace srv {

class ShopHandlers {
 public:
  // `context` must outlive this.
  explicit ShopHandlers(ServiceContext& context) : ctx_(context) {}

  // Its items with their prices and what the player owns; a purchase.
  Result<Json> shopItems(ApiCall& call);
  Result<Json> shopBuy(ApiCall& call);

 private:
  ServiceContext& ctx_;
};

}  // namespace srv
