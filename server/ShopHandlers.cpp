/*
 * Turns the price list in the title data into what the shop shows and charges. Both handlers ask
 * storage for the list on each call and build their answer with shopJson(), so a purchase reply
 * carries the same fields as the listing plus its own. shopBuy() checks the input, the item and
 * the currency first, then leaves balance, ownership and key reuse to one storage call and maps
 * its outcome to an answer or an error.
 */
#include "server/ShopHandlers.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "server/TitleConfig.h"

namespace srv {
namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Item ids map to prices in key order, which is also the order shopJson() lists them in.
struct PriceList {
  std::string currency;
  std::map<std::string, std::int64_t> items;
};

// Reads the price list; entries that are not a whole price from 0 to INT32_MAX are left out.
std::optional<PriceList> parsePrices(const std::string& text) {
  // With exceptions off, malformed text gives a discarded value that is_object() turns down below.
  Json j = Json::parse(text, nullptr, false);
  if (!j.is_object() || !j.contains("currency") || !j["currency"].is_string() || !j.contains("items") ||
      !j["items"].is_object())
    return std::nullopt;
  PriceList list{j["currency"].get<std::string>(), {}};
  // One bad entry drops only that item: with {"a": 5, "b": -1, "c": 2.5} just a is sold. An
  // unsigned number beyond INT64_MAX turns negative in the conversion and is dropped as well.
  for (const auto& [id, price] : j["items"].items())
    if (price.is_number_integer() && price.get<std::int64_t>() >= 0 && price.get<std::int64_t>() <= kInt32Max)
      list.items[id] = price.get<std::int64_t>();
  return list;
}

Result<PriceList> priceList(Storage& storage) {
  const std::string key(kShopTitleDataKey);
  auto data = storage.titleData({key});
  if (!data) return data.error();
  auto it = data->find(key);
  // Only a missing entry falls back to the built-in prices; text that is there but malformed
  // becomes an error below instead of being quietly replaced.
  const std::string& text = it != data->end() ? it->second : builtInTitleConfig().titleData.at(key);
  auto list = parsePrices(text);
  if (!list) return Error::of(ErrorCode::InternalError, "The shop's price list in the title data is malformed");
  return *list;
}

Json shopJson(const PriceList& prices, const std::vector<std::string>& inventory, std::int64_t balance) {
  Json items = Json::array();
  for (const auto& [id, price] : prices.items)
    items.push_back({{"itemId", id},
                     {"price", price},
                     {"owned", std::find(inventory.begin(), inventory.end(), id) != inventory.end()}});
  return Json{{"currency", prices.currency}, {"balance", balance}, {"items", items}, {"inventory", inventory}};
}

}  // namespace

Result<Json> ShopHandlers::shopItems(ApiCall& call) {
  auto prices = priceList(ctx_.storage);
  if (!prices) return prices.error();
  auto owned = ctx_.storage.inventory(call.rowId);
  if (!owned) return owned.error();
  auto balances = ctx_.storage.balances(call.rowId);
  if (!balances) return balances.error();
  // Stays 0 when the player has no balance row and the configuration gives no such currency;
  // shopBuy() returns an error in that case.
  std::int64_t balance = 0;
  if (auto it = balances->find(prices->currency); it != balances->end()) {
    balance = it->second;
  } else if (auto def = ctx_.config.currency(prices->currency)) {
    balance = def->startingBalance;  // no change yet: the balance it starts with
  }
  return shopJson(*prices, *owned, balance);
}

Result<Json> ShopHandlers::shopBuy(ApiCall& call) {
  auto itemId = textField(call.body, "itemId", 1, 64, TextRule::Token);
  if (!itemId) return itemId.error();
  auto key = textField(call.body, "idempotencyKey", 8, 64, TextRule::Token);
  if (!key) return key.error();
  // The unsigned char parameter matters: isalnum() is undefined for negative values other than
  // EOF.
  if (!std::all_of(key->begin(), key->end(), [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; }))
    return Error::field("idempotencyKey", "idempotencyKey must be 8 to 64 letters, digits, '_' or '-'");
  auto prices = priceList(ctx_.storage);
  if (!prices) return prices.error();
  auto price = prices->items.find(*itemId);
  if (price == prices->items.end()) {
    Error e = Error::of(ErrorCode::ItemUnknown, "The shop sells no item " + *itemId);
    e.details["itemId"].push_back(e.message);
    return e;
  }
  auto def = ctx_.config.currency(prices->currency);
  if (!def) return def.error();
  auto bought = ctx_.storage.buyItem(call.rowId, *def, *itemId, price->second, *key, call.nowMs);
  if (!bought) return bought.error();
  // A repeated purchase leaves the switch just as a first one does, so a retry gets a normal
  // answer, marked by the repeated field.
  switch (bought->outcome) {
    case Purchase::Bought:
    case Purchase::Repeated: break;
    case Purchase::KeyReused:
      return Error::field("idempotencyKey", "This idempotencyKey was already used to buy another item");
    case Purchase::Owned: {
      Error e = Error::of(ErrorCode::ItemOwned, "The player owns " + *itemId + " already");
      e.details["itemId"].push_back(e.message);
      return e;
    }
    case Purchase::Insufficient: {
      Error e = Error::of(ErrorCode::InsufficientFunds, "The balance of " + def->code + " is " +
                                                            std::to_string(bought->balance) + ", less than " +
                                                            std::to_string(price->second));
      e.details["balance"].push_back(std::to_string(bought->balance));
      return e;
    }
  }
  Json answer = shopJson(*prices, bought->inventory, bought->balance);
  answer["itemId"] = *itemId;
  answer["price"] = price->second;
  answer["repeated"] = bought->outcome == Purchase::Repeated;
  return answer;
}

}  // namespace srv
