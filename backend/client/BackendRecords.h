// Request and result records of the backend client, one pair per operation the game uses.
// Times are milliseconds since the Unix epoch. "Absent" parts of an answer are empty optionals.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace backend {

// Which profile parts an answer carries beside the account identifier.
struct PlayerProfileViewConstraints {
  bool showDisplayName = false;
  bool showAvatarUrl = false;
  bool showLastLogin = false;
  bool showCreated = false;
};

struct PlayerProfileModel {
  std::string accountId;
  std::optional<std::string> displayName;
  std::optional<std::string> avatarUrl;
  std::optional<std::int64_t> lastLoginMs;
  std::optional<std::int64_t> createdMs;
};

// The kinds of combined player information a login answer carries.
struct PlayerCombinedInfoRequestParams {
  bool getUserAccountInfo = false;
  bool getPlayerProfile = false;
  bool getUserVirtualCurrency = false;
  bool getTitleData = false;
  bool getUserData = false;
  bool getPlayerStatistics = false;
  PlayerProfileViewConstraints profileConstraints;
};

enum class UserDataPermission { Private, Public };

struct UserDataRecord {
  std::string value;
  std::int64_t lastUpdatedMs = 0;
  UserDataPermission permission = UserDataPermission::Private;
};

struct StatisticValue {
  std::string statisticName;
  int value = 0;
  std::int64_t version = 0;
};

struct UserTitleInfo {
  std::string displayName;
  std::string avatarUrl;
  std::int64_t createdMs = 0;
  std::int64_t lastLoginMs = 0;
};

struct UserAccountInfo {
  std::string accountId;
  std::int64_t createdMs = 0;
  UserTitleInfo titleInfo;
};

struct PlayerCombinedInfoResultPayload {
  std::optional<UserAccountInfo> accountInfo;
  std::optional<PlayerProfileModel> playerProfile;
  std::optional<std::map<std::string, int>> userVirtualCurrency;
  std::optional<std::map<std::string, std::string>> titleData;
  std::optional<std::map<std::string, UserDataRecord>> userData;
  std::optional<std::vector<StatisticValue>> playerStatistics;
};

struct LoginWithCustomIdRequest {
  std::string titleId;  // empty: the client's title identifier
  std::string customId;
  bool createAccount = false;
  PlayerCombinedInfoRequestParams infoRequestParameters;
  // A transfer code from another device: the account it names moves to `customId` first
  // (used once: a renewed session logs in without it).
  std::string transferCode;
};

struct LoginResult {
  std::string sessionTicket;
  std::string accountId;
  bool newlyCreated = false;
  std::int64_t ticketExpiresMs = 0;
  PlayerCombinedInfoResultPayload infoResultPayload;
};

struct AddUserVirtualCurrencyRequest {
  std::string virtualCurrency;
  int amount = 0;
  std::string reason;  // what pays it, e.g. "achievement:rateus"; the server pays only what it can check
};
struct SubtractUserVirtualCurrencyRequest {
  std::string virtualCurrency;
  int amount = 0;
};
struct ModifyUserVirtualCurrencyResult {
  std::string virtualCurrency;
  int balance = 0;        // the server's balance after the change
  int balanceChange = 0;
};

struct UpdateUserDataRequest {
  std::map<std::string, std::string> data;
  UserDataPermission permission = UserDataPermission::Private;
};
struct UpdateUserDataResult {
  int updatedKeys = 0;
};

struct GetUserDataRequest {
  std::string accountId;          // empty: the logged-in player
  std::vector<std::string> keys;  // empty: every key the caller may see
};
struct GetUserDataResult {
  std::string accountId;
  std::map<std::string, UserDataRecord> data;  // other players' public entries only
};

struct UpdateUserTitleDisplayNameRequest {
  std::string displayName;
};
struct UpdateUserTitleDisplayNameResult {
  std::string displayName;
};

struct StatisticUpdate {
  std::string statisticName;
  int value = 0;
  std::optional<std::int64_t> version;  // accepted for symmetry; the server keeps its own
};
// A game the server signed: what the deal is made from, and the deal exactly as the server sent
// it (`wire`), to be sent back with the finished game.
struct GameDealRecord {
  std::string gameId;
  std::string board;  // "Easy", "Normal" or "Hard"
  std::uint64_t seed = 0;
  std::string daily;  // "" or the UTC day of the shared daily deal
  std::int64_t expiresAt = 0;  // unix seconds
  nlohmann::json wire;
};
// What the server's replay of a finished game gave.
struct GameResultRecord {
  int score = 0;
  bool won = false;
  int timeLeftMs = 0;
  int matches = 0;
  int mismatches = 0;
  int wastedFlips = 0;
  int xp = 0;
  bool practice = false;  // counted nowhere (a later attempt at the daily deal)
  bool repeated = false;  // submitted before: this is the stored result
};

struct UpdatePlayerStatisticsRequest {
  std::vector<StatisticUpdate> statistics;
  // A finished game: {"deal": the signed deal, "log": its move log}. The server replays it and
  // writes what the replay gives.
  std::optional<nlohmann::json> game;
};
// One achievement as the server counts it.
struct AchievementStateRecord {
  std::string id;
  std::string title;
  int steps = 0;
  int target = 1;
  int reward = 0;
  bool completed = false;
  bool unlocked = false;  // unlocked (and paid) by the game just verified
};

struct UpdatePlayerStatisticsResult {
  std::vector<StatisticValue> statistics;  // the stored values after aggregation
  std::optional<GameResultRecord> game;    // with a game: the server's replay
  std::optional<int> xp;                   // with a game: the account's XP after it
  // With a counted game: the achievements of play after it.
  std::vector<AchievementStateRecord> achievements;
};

struct GetPlayStatsRequest {};
struct GetPlayStatsResult {
  nlohmann::json statistics;  // the figures over the player's verified games (rules::PlayStatistics)
  int games = 0;              // how many verified games they add up
  std::vector<AchievementStateRecord> achievements;  // every achievement
};

struct StartGameRequest {
  std::string board;
};
struct StartGameResult {
  GameDealRecord deal;
};
struct GetGameBatchRequest {
  std::string board;
  int count = 10;
};
struct GetGameBatchResult {
  std::vector<GameDealRecord> deals;
};
struct GetDailyGameRequest {
  std::string board;
};
struct GetDailyGameResult {
  GameDealRecord deal;
  std::int64_t resetsAt = 0;       // unix seconds of the next 00:00 UTC
  std::string statistic;           // today's daily board
  std::string previousStatistic;   // yesterday's
};
// Moving the account to another device, and what the service keeps about the player.
struct GetTransferCodeRequest {};
struct GetTransferCodeResult {
  std::string code;  // as the player reads it ("XXXXX-XXXXX")
  std::int64_t expiresMs = 0;
};
struct ExportAccountRequest {};
struct ExportAccountResult {
  std::string json;  // the service's answer, as JSON text
};
struct DeleteAccountRequest {};
struct DeleteAccountResult {
  std::map<std::string, std::int64_t> removed;  // rows removed per kind of record
};

struct GetGameReplayRequest {
  std::string playerId;  // empty with a day: that day's winner
  std::string board;
  std::string daily;     // "" for the player's best regular game
};
// The shop: what it sells and what the player owns (shop/items), and a purchase (shop/buy), which
// answers the same with the balance after it.
struct GetShopItemsRequest {};
struct BuyShopItemRequest {
  std::string itemId;
  std::string idempotencyKey;  // the same for every try of one purchase
};
struct ShopItemRecord {
  std::string itemId;
  int price = 0;
  bool owned = false;
};
struct ShopResult {
  std::string currency;
  int balance = 0;
  std::vector<ShopItemRecord> items;
  std::vector<std::string> inventory;
  bool repeated = false;  // a purchase answered again, not paid twice
};

struct GetGameReplayResult {
  GameDealRecord deal;  // without a signature
  nlohmann::json log;
  GameResultRecord result;
  std::string playerId;
  std::string displayName;
};

struct GetPlayerStatisticsRequest {
  std::vector<std::string> statisticNames;  // empty: all
};
struct GetPlayerStatisticsResult {
  std::vector<StatisticValue> statistics;
};

struct PlayerLeaderboardEntry {
  std::string displayName;
  std::string accountId;
  int position = 0;  // 0 for the first place
  int statValue = 0;
  PlayerProfileModel profile;
};

struct GetLeaderboardRequest {
  std::string statisticName;
  int startPosition = 0;
  int maxResultsCount = 10;
  PlayerProfileViewConstraints profileConstraints;
};
struct GetLeaderboardAroundPlayerRequest {
  std::string statisticName;
  std::string accountId;  // empty: the logged-in player
  int maxResultsCount = 10;
  PlayerProfileViewConstraints profileConstraints;
};
struct GetFriendLeaderboardAroundPlayerRequest {
  std::string statisticName;
  int maxResultsCount = 10;
  PlayerProfileViewConstraints profileConstraints;
};
struct GetLeaderboardResult {
  std::vector<PlayerLeaderboardEntry> leaderboard;
};

struct AddFriendRequest {
  std::string friendAccountId;
};
struct RemoveFriendRequest {
  std::string friendAccountId;
};
struct FriendChangeResult {
  std::string friendAccountId;
};

struct FriendInfo {
  std::string accountId;
  std::string displayName;
  std::string userName;  // accounts have no user name here: always empty
  PlayerProfileModel profile;
};
struct GetFriendsListRequest {
  bool includeLinkedAccountFriends = false;  // no linked social accounts exist: adds nobody
  PlayerProfileViewConstraints profileConstraints;
};
struct GetFriendsListResult {
  std::vector<FriendInfo> friends;
};

struct TitleNewsItem {
  std::int64_t newsId = 0;
  std::string title;
  std::string body;
  std::int64_t timestampMs = 0;
};
struct GetTitleNewsRequest {
  int count = 1;
};
struct GetTitleNewsResult {
  std::vector<TitleNewsItem> news;  // newest first
};

struct GetTitleDataRequest {
  std::vector<std::string> keys;  // empty: all
};
struct GetTitleDataResult {
  std::map<std::string, std::string> data;
};

// An analytics event; the server stamps it with its own time.
struct WriteEventRequest {
  std::string eventName;
  std::map<std::string, std::string> body;
};
struct WriteEventResult {
  std::string eventName;
  std::int64_t timestampMs = 0;
};

}  // namespace backend
