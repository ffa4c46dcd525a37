// Api: leaderboards and friends.
//
// Around-player windows: the window of `maxResults` places is centred on the player and
// shifted inward at the first and last places. A player with no value for the statistic stands
// after the last place (position = number of ranked players) with value 0.
#include <algorithm>
#include <limits>

#include "server/Api.h"

namespace srv {

// What the three leaderboard requests have in common, as checked by boardQuery. The constraints
// are only known to be an object; they are passed on to profileJson for each entry.
struct Api::BoardQuery {
  StatisticDef statistic;
  std::int64_t maxResults = 0;
  Json constraints;
};

// Takes what it can from the account cache and fetches the rest in one storage call, not one per
// id. An id with no account is simply absent from the map, so callers must look it up with find
// and expect a miss.
Result<std::map<std::int64_t, AccountRow>> Api::accountsById(const std::vector<std::int64_t>& rowIds) {
  const std::int64_t t = now();
  std::map<std::int64_t, AccountRow> byId;
  std::vector<std::int64_t> missing;
  for (auto id : rowIds) {
    if (auto hit = accounts_.find(id, t)) byId.emplace(id, std::move(hit->account));
    else missing.push_back(id);
  }
  if (missing.empty()) return byId;
  auto accounts = storage_.accountsByRowIds(missing);
  if (!accounts) return accounts.error();
  for (auto& a : *accounts) {
    // The cache gets its copy first because the next line moves the row away. The time stored with
    // it was taken before the storage read, so the entry never looks fresher than it is.
    accounts_.put(a.rowId, {a, t});
    byId.emplace(a.rowId, std::move(a));
  }
  return byId;
}

// Joins ranked rows with their accounts, keeping the order of the entries.
Result<Json> Api::entriesJson(const std::vector<RankEntry>& entries, const Json& constraints) {
  std::vector<std::int64_t> ids;
  ids.reserve(entries.size());
  for (auto& e : entries) ids.push_back(e.rowId);
  auto byId = accountsById(ids);
  if (!byId) return byId.error();
  // Built by insertion: a brace list builds (and copies) a temporary array for every pair, which
  // showed as a tenth of a leaderboard request's CPU.
  Json list = Json::array();
  list.get_ref<Json::array_t&>().reserve(entries.size());
  for (auto& e : entries) {
    auto it = byId->find(e.rowId);
    // An entry without an account is left out and the others keep their positions. If position 4
    // is skipped, the list goes from 3 to 5 and is one shorter than asked for.
    if (it == byId->end()) continue;
    Json entry = Json::object();
    entry.emplace("displayName", it->second.displayName);
    entry.emplace("accountId", it->second.accountId);
    entry.emplace("position", e.position);
    entry.emplace("value", e.value);
    entry.emplace("profile", profileJson(it->second, constraints));
    list.push_back(std::move(entry));
  }
  Json out = Json::object();
  out.emplace("leaderboard", std::move(list));
  return out;
}

// Leaving out maxResults gives 10 places; otherwise it must lie between 1 and the configured
// maximum.
Result<Api::BoardQuery> Api::boardQuery(const Json& body) {
  auto name = textField(body, "statistic", 1, 64, TextRule::NoControl);
  if (!name) return name.error();
  auto def = statistic(*name);
  if (!def) return def.error();
  auto count = intField(body, "maxResults", 1, settings_.maxLeaderboardResults, 10);
  if (!count) return count.error();
  Json constraints = body.value("profileConstraints", Json::object());
  if (!constraints.is_object()) return Error::field("profileConstraints", "profileConstraints must be an object");
  return BoardQuery{*def, *count, constraints};
}

Result<Json> Api::leaderboardTop(Call& call) {
  auto q = boardQuery(call.body);
  if (!q) return q.error();
  auto start = intField(call.body, "startPosition", 0, std::numeric_limits<std::int32_t>::max(), 0);
  if (!start) return start.error();
  auto entries = ranks_->top(q->statistic.name, *start, q->maxResults, call.rowId);
  if (!entries) return entries.error();
  return entriesJson(*entries, q->constraints);
}

// Centres on the caller unless accountId names another player, who must exist.
Result<Json> Api::leaderboardAround(Call& call) {
  auto q = boardQuery(call.body);
  if (!q) return q.error();
  auto accountId = optionalText(call.body, "accountId", 64, TextRule::Token);
  if (!accountId) return accountId.error();
  std::int64_t rowId = call.rowId;
  if (!accountId->empty()) {
    auto account = accountOf(*accountId);
    if (!account) return account.error();
    rowId = account->rowId;
  }
  auto entries = ranks_->around(q->statistic.name, rowId, q->maxResults, call.rowId);
  if (!entries) return entries.error();
  return entriesJson(*entries, q->constraints);
}

// Builds a small board from the caller and their friends on each request, since positions here
// count only within that group. It reads the members' keys, sorts them, numbers them from 0 and
// cuts out the window around the caller.
Result<Json> Api::leaderboardFriendsAround(Call& call) {
  auto q = boardQuery(call.body);
  if (!q) return q.error();
  auto friends = storage_.friendRowIds(call.rowId);
  if (!friends) return friends.error();
  std::vector<std::int64_t> members = *friends;
  members.push_back(call.rowId);
  auto keys = ranks_->keysOf(q->statistic.name, members);
  if (!keys) return keys.error();
  std::vector<std::pair<RankIndex::Key, std::int64_t>> ranked;
  bool selfRanked = false;
  // keys and members run in parallel, so index i means the same player in both. A friend without a
  // value for the statistic has no key and is left off the board.
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (!(*keys)[i]) continue;
    ranked.emplace_back(*(*keys)[i], members[i]);
    if (members[i] == call.rowId) selfRanked = true;
  }
  // The keys hold negated values, so ascending order puts high values first: 500 is held as -500
  // and sorts before -300. Negating again below restores the value to show.
  std::sort(ranked.begin(), ranked.end());
  std::vector<RankEntry> board;
  for (std::size_t i = 0; i < ranked.size(); ++i)
    board.push_back(RankEntry{ranked[i].second, -ranked[i].first.negValue, static_cast<std::int64_t>(i)});
  // With three ranked friends, a caller without a value gets position 3 and value 0. The caller is
  // therefore on the board in either case, and the search for their position below finds them.
  if (!selfRanked) board.push_back(RankEntry{call.rowId, 0, static_cast<std::int64_t>(board.size())});
  std::int64_t pos = 0;
  for (auto& e : board)
    if (e.rowId == call.rowId) pos = e.position;
  std::int64_t total = static_cast<std::int64_t>(board.size());
  // With 10 places, a window of 5 and the caller last at position 9, the window is shifted inward
  // to start at 5 and covers 5 to 9. The loop also stops at the total, so a board smaller than the
  // window is returned whole.
  std::int64_t start = windowStart(pos, total, q->maxResults);
  std::vector<RankEntry> entries;
  for (std::int64_t i = start; i < total && i < start + q->maxResults; ++i) entries.push_back(board[i]);
  return entriesJson(entries, q->constraints);
}

Result<Json> Api::addFriend(Call& call) {
  auto id = textField(call.body, "friendAccountId", 1, 64, TextRule::Token);
  if (!id) return id.error();
  auto account = accountOf(*id);
  if (!account) return account.error();
  if (account->rowId == call.rowId)
    return Error::of(ErrorCode::CannotAddSelfAsFriend, "A player cannot add themselves as a friend");
  auto current = storage_.friendRowIds(call.rowId);
  if (!current) return current.error();
  // The limit is tested before storage looks for a duplicate, so a player whose list is full gets
  // this answer even when naming someone who is already a friend.
  if (static_cast<int>(current->size()) >= settings_.maxFriends)
    return Error::field("friendAccountId", "The friends list is full (" + std::to_string(settings_.maxFriends) + ")");
  auto added = storage_.addFriend(call.rowId, account->rowId, call.nowMs);
  if (!added) return added.error();
  if (*added == FriendChange::AlreadyFriends)
    return Error::of(ErrorCode::FriendAlreadyAdded, "This player is already a friend");
  return Json{{"friendAccountId", *id}};
}

Result<Json> Api::removeFriend(Call& call) {
  auto id = textField(call.body, "friendAccountId", 1, 64, TextRule::Token);
  if (!id) return id.error();
  auto account = accountOf(*id);
  if (!account) return account.error();
  auto removed = storage_.removeFriend(call.rowId, account->rowId);
  if (!removed) return removed.error();
  if (*removed == FriendChange::NotFriends) return Error::of(ErrorCode::FriendNotFound, "This player is not a friend");
  return Json{{"friendAccountId", *id}};
}

Result<Json> Api::listFriends(Call& call) {
  Json constraints = call.body.value("profileConstraints", Json::object());
  if (!constraints.is_object()) return Error::field("profileConstraints", "profileConstraints must be an object");
  // includeLinkedAccountFriends is accepted; accounts have no linked social network here.
  if (auto flag = boolField(call.body, "includeLinkedAccountFriends"); !flag) return flag.error();
  auto ids = storage_.friendRowIds(call.rowId);
  if (!ids) return ids.error();
  auto byId = accountsById(*ids);
  if (!byId) return byId.error();
  Json list = Json::array();
  // Walks the ids and not the map, so the list keeps the order storage gave; the map is sorted by
  // row id. Friends whose account was not found are left out.
  for (auto id : *ids) {
    auto it = byId->find(id);
    if (it == byId->end()) continue;
    list.push_back({{"accountId", it->second.accountId},
                    {"displayName", it->second.displayName},
                    {"profile", profileJson(it->second, constraints)}});
  }
  return Json{{"friends", list}};
}

}  // namespace srv
