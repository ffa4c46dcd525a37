/*
 * Keeps the service's operations in one constant table and gives out either a view of it or a
 * single row by name. Both functions point into the table itself instead of copying, so what they
 * return stays valid for the whole run. Nothing here changes after the build, so threads can read
 * it without a lock.
 */
#include "server/Operations.h"

#include <algorithm>

namespace srv {
namespace {

using namespace op;

// What is not said takes Operation's default: needs a ticket, writes, sent at once, not kept.
constexpr Operation kOperations[] = {
    {.name = kLogin, .needsTicket = false},
    {.name = kCurrencyAdd, .ordered = true, .keptOffline = true, .idempotencyKey = true},
    {.name = kCurrencySubtract, .ordered = true, .keptOffline = true, .idempotencyKey = true},
    {.name = kDataUpdate, .ordered = true, .keptOffline = true},
    {.name = kDataGet, .onlyReads = true},
    {.name = kDisplayName, .ordered = true, .keptOffline = true},
    {.name = kStatsUpdate, .ordered = true, .keptOffline = true},
    {.name = kStatsGet, .onlyReads = true},
    {.name = kLeaderboardTop, .onlyReads = true},
    {.name = kLeaderboardAround, .onlyReads = true},
    {.name = kLeaderboardFriendsAround, .onlyReads = true},
    {.name = kFriendsAdd, .ordered = true, .grows = true},
    {.name = kFriendsRemove, .ordered = true},
    {.name = kFriendsList, .onlyReads = true},
    {.name = kTitleNews, .onlyReads = true},
    {.name = kTitleData, .onlyReads = true},
    {.name = kTitleEvent, .ordered = true, .keptOffline = true, .grows = true},
    {.name = kPlayerEvent, .ordered = true, .keptOffline = true, .grows = true},
    {.name = kGameStart, .grows = true},
    {.name = kGameBatch, .grows = true},
    {.name = kGameDaily, .grows = true},
    {.name = kGameReplay},
    {.name = kGameStats, .onlyReads = true},
    {.name = kShopItems, .onlyReads = true},
    {.name = kShopBuy},
    {.name = kTransferCode},
    {.name = kAccountExport},
    {.name = kAccountDelete},
};

}  // namespace

std::span<const Operation> operations() { return kOperations; }

// Compares the whole name, case included, from the top row down and stops at the first match:
// "shop/buy" finds its row, while "shop" and "Shop/buy" give null. A second row with the same name
// would never be reached.
const Operation* findOperation(std::string_view name) {
  auto it = std::find_if(std::begin(kOperations), std::end(kOperations), [&](const Operation& o) { return o.name == name; });
  return it == std::end(kOperations) ? nullptr : &*it;
}

}  // namespace srv
