/*
 * Translates between the client's request and result structs and the JSON exchanged with the
 * server. Overloads of encode() build a request body and overloads of decode() fill a result; the
 * argument's type picks the one to use. Reading is tolerant: two small helpers turn missing or
 * mistyped parts into defaults, so a damaged answer mostly gives an emptier result. Nothing is
 * remembered between calls. Several decoders append to the result's lists, so they expect a fresh
 * result.
 */
#include "backend/client/RecordsJson.h"

namespace backend::wire {
namespace {

Json constraints(const PlayerProfileViewConstraints& c) {
  return Json{{"showDisplayName", c.showDisplayName},
              {"showAvatarUrl", c.showAvatarUrl},
              {"showLastLogin", c.showLastLogin},
              {"showCreated", c.showCreated}};
}

// Reads one field; a missing field, null, or a type that does not convert gives the fallback.
// {"value":"5"} read as int gives 0, not 5, while 3.7 gives 3. The caller cannot tell a fallback
// from a real 0 or empty text; where that matters, the decoders test contains() first.
template <class T>
T get(const Json& j, const char* name, T fallback = T{}) {
  if (!j.is_object()) return fallback;
  auto it = j.find(name);
  if (it == j.end() || it->is_null()) return fallback;
  try {
    return it->get<T>();
  } catch (const Json::exception&) {
    return fallback;
  }
}

// Returns a reference into j, or to one shared empty object when the name is missing, so j must
// outlive the result. A member that is present comes back whatever its type, null included, so its
// type has to be checked before looping over it.
const Json& member(const Json& j, const char* name) {
  static const Json empty = Json::object();
  if (!j.is_object()) return empty;
  auto it = j.find(name);
  return it == j.end() ? empty : *it;
}

// The contains() tests keep a field the server left out apart from one it sent empty: an absent
// displayName is not assigned, a null one becomes "". On a non-object contains() is false, so a
// wrong type gives an empty profile.
PlayerProfileModel profile(const Json& j) {
  PlayerProfileModel p;
  p.accountId = get<std::string>(j, "accountId");
  if (j.contains("displayName")) p.displayName = get<std::string>(j, "displayName");
  if (j.contains("avatarUrl")) p.avatarUrl = get<std::string>(j, "avatarUrl");
  if (j.contains("lastLoginMs")) p.lastLoginMs = get<std::int64_t>(j, "lastLoginMs");
  if (j.contains("createdMs")) p.createdMs = get<std::int64_t>(j, "createdMs");
  return p;
}

// Any permission other than the exact text "Public" reads as Private, a missing one included, so a
// doubtful answer does not make data look shared.
std::map<std::string, UserDataRecord> userData(const Json& j) {
  std::map<std::string, UserDataRecord> out;
  if (!j.is_object()) return out;
  for (auto& [key, v] : j.items())
    out[key] = UserDataRecord{get<std::string>(v, "value"), get<std::int64_t>(v, "lastUpdatedMs"),
                              get<std::string>(v, "permission") == "Public" ? UserDataPermission::Public
                                                                             : UserDataPermission::Private};
  return out;
}

// Keeps the order and any duplicates of the answer. An element that is not an object still gives
// an entry, with an empty name and zeros.
std::vector<StatisticValue> statistics(const Json& j) {
  std::vector<StatisticValue> out;
  if (!j.is_array()) return out;
  for (auto& s : j) out.push_back({get<std::string>(s, "name"), get<int>(s, "value"), get<std::int64_t>(s, "version")});
  return out;
}

// Values that are not strings are skipped, not converted: {"a":"1","b":2} gives only a.
std::map<std::string, std::string> stringMap(const Json& j) {
  std::map<std::string, std::string> out;
  if (!j.is_object()) return out;
  for (auto& [k, v] : j.items())
    if (v.is_string()) out[k] = v.get<std::string>();
  return out;
}

}  // namespace

// The flags under infoRequest ask for sections of the player's data; the decoder of LoginResult
// looks for sections of the same names under playerInfo.
Json encode(const LoginWithCustomIdRequest& r) {
  const auto& p = r.infoRequestParameters;
  Json j{{"titleId", r.titleId},
              {"customId", r.customId},
              {"createAccount", r.createAccount},
              {"infoRequest",
               {{"accountInfo", p.getUserAccountInfo},
                {"playerProfile", p.getPlayerProfile},
                {"virtualCurrency", p.getUserVirtualCurrency},
                {"titleData", p.getTitleData},
                {"userData", p.getUserData},
                {"statistics", p.getPlayerStatistics},
                {"profileConstraints", constraints(p.profileConstraints)}}}};
  if (!r.transferCode.empty()) j["transferCode"] = r.transferCode;
  return j;
}
Json encode(const AddUserVirtualCurrencyRequest& r) {
  Json j{{"currency", r.virtualCurrency}, {"amount", r.amount}};
  if (!r.reason.empty()) j["reason"] = r.reason;
  return j;
}
Json encode(const SubtractUserVirtualCurrencyRequest& r) {
  return Json{{"currency", r.virtualCurrency}, {"amount", r.amount}};
}
// One permission covers the whole request. The two texts must match the ones userData() reads.
Json encode(const UpdateUserDataRequest& r) {
  return Json{{"data", r.data}, {"permission", r.permission == UserDataPermission::Public ? "Public" : "Private"}};
}
Json encode(const GetUserDataRequest& r) { return Json{{"accountId", r.accountId}, {"keys", r.keys}}; }
Json encode(const UpdateUserTitleDisplayNameRequest& r) { return Json{{"displayName", r.displayName}}; }
// The list starts as an array, so an empty one is sent as [] and not null. game is added only when
// the request has one.
Json encode(const UpdatePlayerStatisticsRequest& r) {
  Json list = Json::array();
  for (auto& s : r.statistics) list.push_back({{"name", s.statisticName}, {"value", s.value}});
  Json j{{"statistics", list}};
  if (r.game) j["game"] = *r.game;
  return j;
}
Json encode(const StartGameRequest& r) { return Json{{"board", r.board}}; }
Json encode(const GetGameBatchRequest& r) { return Json{{"board", r.board}, {"count", r.count}}; }
Json encode(const GetDailyGameRequest& r) { return Json{{"board", r.board}}; }
// An explicit object, since a default Json would be sent as null.
Json encode(const GetTransferCodeRequest&) { return Json::object(); }
Json encode(const ExportAccountRequest&) { return Json::object(); }
// Deleting cannot be undone: the service wants it said.
Json encode(const DeleteAccountRequest&) { return Json{{"confirm", true}}; }
void decode(const Json& j, GetTransferCodeResult& r) {
  r.code = get<std::string>(j, "code");
  r.expiresMs = get<std::int64_t>(j, "expiresMs");
}
// Keeps the whole answer as indented text instead of picking fields, so data the client has no
// field for is exported too.
void decode(const Json& j, ExportAccountResult& r) { r.json = j.dump(2, ' ', false, Json::error_handler_t::replace); }
void decode(const Json& j, DeleteAccountResult& r) {
  const Json& removed = member(j, "removed");
  if (!removed.is_object()) return;
  for (auto& [kind, count] : removed.items())
    if (count.is_number_integer()) r.removed[kind] = count.get<std::int64_t>();
}
Json encode(const GetGameReplayRequest& r) {
  return Json{{"playerId", r.playerId}, {"board", r.board}, {"daily", r.daily}};
}
Json encode(const GetShopItemsRequest&) { return Json::object(); }
// The key comes from the request and is not made here, so encoding the same request again yields
// the same key.
Json encode(const BuyShopItemRequest& r) { return Json{{"itemId", r.itemId}, {"idempotencyKey", r.idempotencyKey}}; }
Json encode(const GetPlayerStatisticsRequest& r) { return Json{{"names", r.statisticNames}}; }
Json encode(const GetPlayStatsRequest&) { return Json::object(); }
Json encode(const GetLeaderboardRequest& r) {
  return Json{{"statistic", r.statisticName},
              {"startPosition", r.startPosition},
              {"maxResults", r.maxResultsCount},
              {"profileConstraints", constraints(r.profileConstraints)}};
}
Json encode(const GetLeaderboardAroundPlayerRequest& r) {
  return Json{{"statistic", r.statisticName},
              {"accountId", r.accountId},
              {"maxResults", r.maxResultsCount},
              {"profileConstraints", constraints(r.profileConstraints)}};
}
Json encode(const GetFriendLeaderboardAroundPlayerRequest& r) {
  return Json{{"statistic", r.statisticName},
              {"maxResults", r.maxResultsCount},
              {"profileConstraints", constraints(r.profileConstraints)}};
}
Json encode(const AddFriendRequest& r) { return Json{{"friendAccountId", r.friendAccountId}}; }
Json encode(const RemoveFriendRequest& r) { return Json{{"friendAccountId", r.friendAccountId}}; }
Json encode(const GetFriendsListRequest& r) {
  return Json{{"includeLinkedAccountFriends", r.includeLinkedAccountFriends},
              {"profileConstraints", constraints(r.profileConstraints)}};
}
Json encode(const GetTitleNewsRequest& r) { return Json{{"count", r.count}}; }
Json encode(const GetTitleDataRequest& r) { return Json{{"keys", r.keys}}; }
Json encode(const WriteEventRequest& r) { return Json{{"eventName", r.eventName}, {"body", r.body}}; }

// The playerInfo sections are optional: each is assigned only when present, so a section not sent
// can be told from an empty one. The contains() tests are also needed for access: operator[] on a
// const Json must not be used with a missing key.
void decode(const Json& j, LoginResult& r) {
  r.sessionTicket = get<std::string>(j, "sessionTicket");
  r.accountId = get<std::string>(j, "accountId");
  r.newlyCreated = get<bool>(j, "newlyCreated");
  r.ticketExpiresMs = get<std::int64_t>(j, "ticketExpiresMs");
  const Json& info = member(j, "playerInfo");
  auto& out = r.infoResultPayload;
  if (info.contains("accountInfo")) {
    const Json& a = info["accountInfo"];
    const Json& t = member(a, "titleInfo");
    out.accountInfo = UserAccountInfo{get<std::string>(a, "accountId"), get<std::int64_t>(a, "createdMs"),
                                      UserTitleInfo{get<std::string>(t, "displayName"), get<std::string>(t, "avatarUrl"),
                                                    get<std::int64_t>(t, "createdMs"), get<std::int64_t>(t, "lastLoginMs")}};
  }
  if (info.contains("playerProfile")) out.playerProfile = profile(info["playerProfile"]);
  if (info.contains("virtualCurrency")) {
    std::map<std::string, int> vc;
    // Balances must be JSON integers: 100 is kept, 100.0 and "100" are dropped.
    for (auto& [code, v] : info["virtualCurrency"].items())
      if (v.is_number_integer()) vc[code] = v.get<int>();
    out.userVirtualCurrency = vc;
  }
  if (info.contains("titleData")) out.titleData = stringMap(info["titleData"]);
  if (info.contains("userData")) out.userData = userData(info["userData"]);
  if (info.contains("statistics")) out.playerStatistics = statistics(info["statistics"]);
}

void decode(const Json& j, ModifyUserVirtualCurrencyResult& r) {
  r.virtualCurrency = get<std::string>(j, "currency");
  r.balance = get<int>(j, "balance");
  r.balanceChange = get<int>(j, "balanceChange");
}
void decode(const Json& j, UpdateUserDataResult& r) { r.updatedKeys = get<int>(j, "updatedKeys"); }
void decode(const Json& j, GetUserDataResult& r) {
  r.accountId = get<std::string>(j, "accountId");
  r.data = userData(member(j, "data"));
}
void decode(const Json& j, UpdateUserTitleDisplayNameResult& r) { r.displayName = get<std::string>(j, "displayName"); }
// A missing target reads as 1, while other missing numbers read as 0: {"id":"a","steps":3} gives
// steps 3, target 1, reward 0.
std::vector<AchievementStateRecord> achievementStates(const Json& list) {
  std::vector<AchievementStateRecord> out;
  if (!list.is_array()) return out;
  for (const auto& a : list)
    out.push_back({get<std::string>(a, "id"), get<std::string>(a, "title"), get<int>(a, "steps"),
                   get<int>(a, "target", 1), get<int>(a, "reward"), get<bool>(a, "completed"), get<bool>(a, "unlocked")});
  return out;
}

void decode(const Json& j, GetPlayStatsResult& r) {
  // Passed on as it came, not parsed by statistics() as in the update result below.
  r.statistics = member(j, "statistics");
  r.games = get<int>(j, "games");
  r.achievements = achievementStates(member(j, "achievements"));
}

void decode(const Json& j, UpdatePlayerStatisticsResult& r) {
  r.achievements = achievementStates(member(j, "achievements"));
  r.statistics = statistics(member(j, "statistics"));
  // game and xp are assigned only when the answer has them, so a missing game is not mistaken for
  // one with score 0.
  if (j.is_object() && j.contains("game")) r.game = decodeGameResult(j["game"]);
  if (j.is_object() && j.contains("xp")) r.xp = get<int>(j, "xp");
}

// Start, batch, daily and replay answers all read their deals through here. The seed is text on
// the wire, so the full unsigned 64-bit range survives JSON readers that hold numbers as doubles,
// exact only up to 2^53. A seed sent as a JSON number counts as missing and gives 0.
GameDealRecord decodeDeal(const Json& j) {
  GameDealRecord d;
  d.gameId = get<std::string>(j, "gameId");
  d.board = get<std::string>(j, "board");
  d.daily = get<std::string>(j, "daily");
  d.expiresAt = get<std::int64_t>(j, "expiresAt");
  const std::string seed = get<std::string>(j, "seed");
  try {
    // stoull throws on "abc" and on values of 2^64 or more; both end as seed 0, the same as empty
    // text.
    d.seed = seed.empty() ? 0 : std::stoull(seed);
  } catch (const std::exception&) {
    d.seed = 0;
  }
  // The deal is also kept whole, with any fields not read above; a non-object becomes {}.
  d.wire = j.is_object() ? j : Json::object();
  return d;
}

GameResultRecord decodeGameResult(const Json& j) {
  GameResultRecord g;
  g.score = get<int>(j, "score");
  g.won = get<bool>(j, "won");
  g.timeLeftMs = get<int>(j, "timeLeftMs");
  g.matches = get<int>(j, "matches");
  g.mismatches = get<int>(j, "mismatches");
  g.wastedFlips = get<int>(j, "wastedFlips");
  g.xp = get<int>(j, "xp");
  g.practice = get<bool>(j, "practice");
  g.repeated = get<bool>(j, "repeated");
  return g;
}

void decode(const Json& j, StartGameResult& r) { r.deal = decodeDeal(member(j, "deal")); }
// An element that is not an object is not skipped: it is added with an empty gameId and seed 0, so
// the count matches the answer's list.
void decode(const Json& j, GetGameBatchResult& r) {
  const Json& list = member(j, "deals");
  if (list.is_array())
    for (const auto& d : list) r.deals.push_back(decodeDeal(d));
}
void decode(const Json& j, GetDailyGameResult& r) {
  r.deal = decodeDeal(member(j, "deal"));
  r.resetsAt = get<std::int64_t>(j, "resetsAt");
  r.statistic = get<std::string>(j, "statistic");
  r.previousStatistic = get<std::string>(j, "previousStatistic");
}
void decode(const Json& j, GetGameReplayResult& r) {
  r.deal = decodeDeal(member(j, "deal"));
  // The log is handed over undecoded; a missing one becomes an empty object.
  r.log = member(j, "log");
  r.result = decodeGameResult(member(j, "result"));
  r.playerId = get<std::string>(j, "playerId");
  r.displayName = get<std::string>(j, "displayName");
}
// Inventory entries that are not strings are skipped, but a malformed element of items still adds
// an item, with an empty id and price 0.
void decode(const Json& j, ShopResult& r) {
  r.currency = get<std::string>(j, "currency");
  r.balance = get<int>(j, "balance");
  r.repeated = get<bool>(j, "repeated");
  const Json& items = member(j, "items");
  if (items.is_array())
    for (const auto& i : items)
      r.items.push_back(ShopItemRecord{get<std::string>(i, "itemId"), get<int>(i, "price"), get<bool>(i, "owned")});
  const Json& owned = member(j, "inventory");
  if (owned.is_array())
    for (const auto& i : owned)
      if (i.is_string()) r.inventory.push_back(i.get<std::string>());
}
void decode(const Json& j, GetPlayerStatisticsResult& r) { r.statistics = statistics(member(j, "statistics")); }
// position is taken from each entry, not counted here, so a page that starts in the middle keeps
// the positions the server gave.
void decode(const Json& j, GetLeaderboardResult& r) {
  const Json& list = member(j, "leaderboard");
  if (!list.is_array()) return;
  for (auto& e : list)
    r.leaderboard.push_back(PlayerLeaderboardEntry{get<std::string>(e, "displayName"), get<std::string>(e, "accountId"),
                                                   get<int>(e, "position"), get<int>(e, "value"),
                                                   profile(member(e, "profile"))});
}
void decode(const Json& j, FriendChangeResult& r) { r.friendAccountId = get<std::string>(j, "friendAccountId"); }
// A friend without a profile object still appears, with an empty profile.
void decode(const Json& j, GetFriendsListResult& r) {
  const Json& list = member(j, "friends");
  if (!list.is_array()) return;
  for (auto& f : list)
    r.friends.push_back(FriendInfo{get<std::string>(f, "accountId"), get<std::string>(f, "displayName"), "",
                                   profile(member(f, "profile"))});
}
void decode(const Json& j, GetTitleNewsResult& r) {
  const Json& list = member(j, "news");
  if (!list.is_array()) return;
  for (auto& n : list)
    r.news.push_back(TitleNewsItem{get<std::int64_t>(n, "newsId"), get<std::string>(n, "title"),
                                   get<std::string>(n, "body"), get<std::int64_t>(n, "timestampMs")});
}
// Title data that is not a string is dropped by stringMap().
void decode(const Json& j, GetTitleDataResult& r) { r.data = stringMap(member(j, "data")); }
void decode(const Json& j, WriteEventResult& r) {
  r.eventName = get<std::string>(j, "eventName");
  r.timestampMs = get<std::int64_t>(j, "timestampMs");
}

}  // namespace backend::wire
