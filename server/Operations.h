// The service's operations, in one table that the server's routing and the client's lane both
// read: whether an operation needs a session ticket, whether it only reads, whether the client
// sends it in order through its write lane, keeps it for sending again when offline, and gives
// it an idempotency key, and whether the server refuses it while its disk is low. An operation is added here first; Api refuses to route one that is not.
#pragma once

#include <span>
#include <string_view>

namespace srv {

namespace op {
inline constexpr std::string_view kLogin = "login";
inline constexpr std::string_view kCurrencyAdd = "currency/add";
inline constexpr std::string_view kCurrencySubtract = "currency/subtract";
inline constexpr std::string_view kDataUpdate = "data/update";
inline constexpr std::string_view kDataGet = "data/get";
inline constexpr std::string_view kDisplayName = "profile/display-name";
inline constexpr std::string_view kStatsUpdate = "stats/update";
inline constexpr std::string_view kStatsGet = "stats/get";
inline constexpr std::string_view kLeaderboardTop = "leaderboard/top";
inline constexpr std::string_view kLeaderboardAround = "leaderboard/around";
inline constexpr std::string_view kLeaderboardFriendsAround = "leaderboard/friends-around";
inline constexpr std::string_view kFriendsAdd = "friends/add";
inline constexpr std::string_view kFriendsRemove = "friends/remove";
inline constexpr std::string_view kFriendsList = "friends/list";
inline constexpr std::string_view kTitleNews = "title/news";
inline constexpr std::string_view kTitleData = "title/data";
inline constexpr std::string_view kTitleEvent = "events/title";
inline constexpr std::string_view kPlayerEvent = "events/player";
inline constexpr std::string_view kGameStart = "game/start";
inline constexpr std::string_view kGameBatch = "game/batch";
inline constexpr std::string_view kGameDaily = "game/daily";
inline constexpr std::string_view kGameReplay = "game/replay";
inline constexpr std::string_view kGameStats = "game/stats";
inline constexpr std::string_view kShopItems = "shop/items";
inline constexpr std::string_view kShopBuy = "shop/buy";
inline constexpr std::string_view kTransferCode = "account/transfer-code";
inline constexpr std::string_view kAccountExport = "account/export";
inline constexpr std::string_view kAccountDelete = "account/delete";
}  // namespace op

struct Operation {
  std::string_view name;
  bool needsTicket = true;
  bool onlyReads = false;       // changes nothing stored (the server may answer it from caches)
  bool ordered = false;         // the client sends it through its write lane, in order, with retries
  bool keptOffline = false;     // the client keeps it to send again after an outage (events: a few)
  bool idempotencyKey = false;  // the client gives each one a key the server applies once
  bool grows = false;           // adds rows whatever it holds: refused while the disk is low
};

// Every operation, login first.
std::span<const Operation> operations();
// The operation named `name`, or null when there is none.
const Operation* findOperation(std::string_view name);

}  // namespace srv
