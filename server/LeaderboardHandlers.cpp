/*
 * Answers leaderboard requests in shared steps: the common fields are checked, rank entries (row
 * id, value, position) are obtained, and those are joined with account profiles into JSON. The top
 * and around boards take their entries straight from the rank store, while the friends board is
 * ranked here from the keys of the caller and the caller's friends. A failing step returns its
 * error at once, so later steps work on checked values.
 */
#include "server/LeaderboardHandlers.h"

#include <algorithm>
#include <limits>

namespace srv {

Result<Json> LeaderboardHandlers::entriesJson(const std::vector<RankEntry>& entries, const Json& constraints) {
  std::vector<std::int64_t> ids;
  ids.reserve(entries.size());
  for (auto& e : entries) ids.push_back(e.rowId);
  auto byId = ctx_.profiles.accountsById(ids);
  if (!byId) return byId.error();
  // Built by insertion: a brace list builds (and copies) a temporary array for every pair, which
  // showed as a tenth of a leaderboard request's CPU.
  Json list = Json::array();
  list.get_ref<Json::array_t&>().reserve(entries.size());
  for (auto& e : entries) {
    auto it = byId->find(e.rowId);
    // A row id without an account is left out, but the others keep their positions: of places 0, 1
    // and 2 with 1 missing, 0 and 2 are sent.
    if (it == byId->end()) continue;
    Json entry = Json::object();
    entry.emplace("displayName", it->second.displayName);
    entry.emplace("accountId", it->second.accountId);
    entry.emplace("position", e.position);
    entry.emplace("value", e.value);
    entry.emplace("profile", ProfileCache::profileJson(it->second, constraints));
    list.push_back(std::move(entry));
  }
  Json out = Json::object();
  out.emplace("leaderboard", std::move(list));
  return out;
}

Result<LeaderboardHandlers::BoardQuery> LeaderboardHandlers::boardQuery(const Json& body) {
  auto name = textField(body, "statistic", 1, 64, TextRule::NoControl);
  if (!name) return name.error();
  auto def = ctx_.config.statistic(*name);
  if (!def) return def.error();
  auto count = intField(body, "maxResults", 1, ctx_.settings.maxLeaderboardResults, 10);
  if (!count) return count.error();
  Json constraints = body.value("profileConstraints", Json::object());
  // The default above stands in only for a missing key; a null or an array sent by the client
  // arrives here and is refused.
  if (!constraints.is_object()) return Error::field("profileConstraints", "profileConstraints must be an object");
  return BoardQuery{*def, *count, constraints};
}

Result<Json> LeaderboardHandlers::leaderboardTop(ApiCall& call) {
  auto q = boardQuery(call.body);
  if (!q) return q.error();
  auto start = intField(call.body, "startPosition", 0, std::numeric_limits<std::int32_t>::max(), 0);
  if (!start) return start.error();
  auto entries = ctx_.ranks->top(q->statistic.name, *start, q->maxResults, call.rowId);
  if (!entries) return entries.error();
  return entriesJson(*entries, q->constraints);
}

Result<Json> LeaderboardHandlers::leaderboardAround(ApiCall& call) {
  auto q = boardQuery(call.body);
  if (!q) return q.error();
  auto accountId = optionalText(call.body, "accountId", 64, TextRule::Token);
  if (!accountId) return accountId.error();
  std::int64_t rowId = call.rowId;
  if (!accountId->empty()) {
    auto account = ctx_.accountOf(*accountId);
    if (!account) return account.error();
    rowId = account->rowId;
  }
  auto entries = ctx_.ranks->around(q->statistic.name, rowId, q->maxResults, call.rowId);
  if (!entries) return entries.error();
  return entriesJson(*entries, q->constraints);
}

Result<Json> LeaderboardHandlers::leaderboardFriendsAround(ApiCall& call) {
  auto q = boardQuery(call.body);
  if (!q) return q.error();
  auto friends = ctx_.storage.friendRowIds(call.rowId);
  if (!friends) return friends.error();
  std::vector<std::int64_t> members = *friends;
  members.push_back(call.rowId);
  auto keys = ctx_.ranks->keysOf(q->statistic.name, members);
  if (!keys) return keys.error();
  std::vector<std::pair<RankIndex::Key, std::int64_t>> ranked;
  bool selfRanked = false;
  for (std::size_t i = 0; i < members.size(); ++i) {
    // keys[i] belongs to members[i]; friends without a key for the statistic drop out here.
    if (!(*keys)[i]) continue;
    ranked.emplace_back(*(*keys)[i], members[i]);
    if (members[i] == call.rowId) selfRanked = true;
  }
  // Pairs compare by key first, then by row id. The key holds the value negated, and the loop
  // below turns it back: -50 becomes 50.
  std::sort(ranked.begin(), ranked.end());
  std::vector<RankEntry> board;
  for (std::size_t i = 0; i < ranked.size(); ++i)
    board.push_back(RankEntry{ranked[i].second, -ranked[i].first.negValue, static_cast<std::int64_t>(i)});
  // The caller must be on the board for the window to have a centre: after three ranked players,
  // an unranked caller gets position 3.
  if (!selfRanked) board.push_back(RankEntry{call.rowId, 0, static_cast<std::int64_t>(board.size())});
  std::int64_t pos = 0;
  for (auto& e : board)
    if (e.rowId == call.rowId) pos = e.position;
  std::int64_t total = static_cast<std::int64_t>(board.size());
  std::int64_t start = windowStart(pos, total, q->maxResults);
  std::vector<RankEntry> entries;
  // The bound on total matters for short boards: from start 0 with maxResults 10 and three
  // members, the loop ends after three.
  for (std::int64_t i = start; i < total && i < start + q->maxResults; ++i) entries.push_back(board[i]);
  return entriesJson(entries, q->constraints);
}

}  // namespace srv
