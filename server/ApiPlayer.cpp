// Api: currency, user data, display name, statistics, title data, news and events.
#include <algorithm>
#include <cctype>
#include <limits>

#include "server/Api.h"
#include "server/DisplayNameRule.h"

namespace srv {
namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
// One hour. writeEvent counts a player's events over this sliding window and suggests a sixtieth
// of it as the wait.
constexpr std::int64_t kEventQuotaWindowMs = 3600'000;

// The coins a client may ask for: each achievement's reward (from the configuration), paid once
// per account and only when the server can see the achievement reached. Any other amount is the
// admin tool's.
constexpr std::string_view kAchievementReason = "achievement:";

// The message is repeated under details as "reason". It is read back from the error because the
// parameter has already been moved from.
Error rewardRefused(std::string message) {
  Error e = Error::of(ErrorCode::RewardRefused, std::move(message));
  e.details["reason"].push_back(e.message);
  return e;
}

}  // namespace

Json Api::userDataJson(const std::map<std::string, UserDataRow>& rows) {
  Json out = Json::object();
  for (auto& [key, row] : rows)
    out[key] = {{"value", row.value}, {"lastUpdatedMs", row.updatedMs}, {"permission", row.isPublic ? "Public" : "Private"}};
  return out;
}

// An array, unlike the object userDataJson builds, so the rows keep the order in which they were
// given.
Json Api::statisticsJson(const std::vector<StatisticRow>& rows) {
  Json out = Json::array();
  for (auto& s : rows) out.push_back({{"name", s.name}, {"value", s.value}, {"version", s.version}});
  return out;
}

Result<Json> Api::addCurrency(Call& call) { return changeCurrency(call, true); }
Result<Json> Api::subtractCurrency(Call& call) { return changeCurrency(call, false); }

// Both directions share the checks of currency code, amount and idempotency key, then part. An
// amount is never negative in the request; the sign comes from the operation, so taking 50 is
// stored as a change of -50.
Result<Json> Api::changeCurrency(Call& call, bool add) {
  auto code = textField(call.body, "currency", 1, 16, TextRule::Token);
  if (!code) return code.error();
  auto amount = intField(call.body, "amount", 0, kInt32Max);
  if (!amount) return amount.error();
  auto key = optionalText(call.body, "idempotencyKey", 64, TextRule::Token);
  if (!key) return key.error();
  // optionalText is only given the upper limit of 64, so the minimum of 8 and the narrower
  // alphabet are checked here. The test runs only when the field is present: leaving it out is
  // allowed, while sending "" is refused because its size 0 is below 8.
  if (call.body.contains("idempotencyKey") &&
      (key->size() < 8 || !std::all_of(key->begin(), key->end(), [](unsigned char c) {
        // The lambda takes an unsigned char because std::isalnum has undefined behaviour for
        // negative values, which a plain char can hold for bytes above 127.
        return std::isalnum(c) || c == '_' || c == '-';
      })))
    return Error::field("idempotencyKey", "idempotencyKey must be 8 to 64 letters, digits, '_' or '-'");
  auto def = currency(*code);
  if (!def) return def.error();
  // Additions leave here, so a client's request to add coins never reaches the plain balance
  // change below. payReward decides whether the amount is due.
  if (add) return payReward(call, *def, *amount, *key);
  std::int64_t delta = add ? *amount : -*amount;
  auto changed = storage_.changeCurrency(call.rowId, *def, delta, *key, call.nowMs);
  if (!changed) return changed.error();
  if (changed->outcome == CurrencyChange::KeyReused)
    return Error::field("idempotencyKey", "This idempotencyKey was already used for a different change");
  // The message quotes the balance storage reported: with 30 coins and an amount of 50 it says the
  // balance is 30, less than 50.
  if (changed->outcome == CurrencyChange::Insufficient) {
    Error e = Error::of(ErrorCode::InsufficientFunds, "The balance of " + *code + " is " +
                                                          std::to_string(changed->balance) + ", less than " +
                                                          std::to_string(*amount));
    e.details["amount"].push_back(e.message);
    return e;
  }
  if (changed->outcome == CurrencyChange::Overflow)
    return Error::field("amount", "The balance of " + *code + " would exceed " + std::to_string(kInt32Max));
  return Json{{"currency", *code}, {"balance", changed->balance}, {"balanceChange", delta}};
}

// Pays a reward in three stages: the reason must name a known achievement, the amount must match
// its configured reward, and the player's progress as storage knows it must reach the required
// steps. A failed condition returns RewardRefused before anything is paid, and a storage error is
// passed on as it is.
Result<Json> Api::payReward(Call& call, const CurrencyDef& def, std::int64_t amount, const std::string& key) {
  auto reason = optionalText(call.body, "reason", 64, TextRule::Token);
  if (!reason) return reason.error();
  if (reason->empty()) return rewardRefused("Coins are added only as a reward: name its reason");
  // "achievement:abc" gives the id "abc". A reason without the prefix gives an empty id, which
  // then goes through the same two lookups.
  const std::string id = reason->starts_with(kAchievementReason) ? reason->substr(kAchievementReason.size()) : "";
  auto goal = achievementGoal(id);
  if (!goal) return rewardRefused("No reward is paid for " + *reason);
  auto defs = achievementDefs();
  if (!defs) return defs.error();
  // The id has to pass two lookups: achievementGoal says how progress is measured, while this
  // definition holds the reward and the number of steps. An id missing from either one is refused.
  auto found = std::find_if(defs->begin(), defs->end(), [&](const AchievementDef& d) { return d.id == id; });
  if (found == defs->end()) return rewardRefused("No reward is paid for " + *reason);
  const AchievementDef reward = *found;
  // The amount has to be exact, so asking for less is refused as well as asking for more. With a
  // reward of 100, both 99 and 101 fail.
  if (amount != reward.reward)
    return rewardRefused("The reward for " + *reason + " is " + std::to_string(reward.reward) + " coins");
  if (*goal == AchievementGoal::Friends) {
    auto friends = storage_.friendRowIds(call.rowId);
    if (!friends) return friends.error();
    if (static_cast<std::int64_t>(friends->size()) < reward.steps)
      return rewardRefused("The player has " + std::to_string(friends->size()) + " friends, fewer than " +
                           std::to_string(reward.steps));
  } else if (*goal == AchievementGoal::Xp) {
    auto xp = storage_.xp(call.rowId);
    if (!xp) return xp.error();
    // A player with no XP recorded counts as having 0, so a missing record is an ordinary refusal
    // and not an error.
    if (xp->value_or(0) < reward.steps)
      return rewardRefused("The player has " + std::to_string(xp->value_or(0)) + " XP, less than " +
                           std::to_string(reward.steps));
  } else if (isPlayGoal(*goal)) {
    // Only the server's count of verified games reaches these (it pays them as it counts).
    auto progress = storage_.playProgress(call.rowId);
    if (!progress) return progress.error();
    if (progress->steps(*goal) < reward.steps)
      return rewardRefused("The verified games count " + std::to_string(progress->steps(*goal)) + " of " +
                           std::to_string(reward.steps) + " for " + id);
  }
  // The amount paid comes from the definition and not from the request. When storage reports a
  // repeat, the answer is still a success, but with balanceChange 0 and the balance storage
  // returned, so a client that adds up changes does not count the reward twice.
  auto paid = storage_.payReward(call.rowId, def, *reason, reward.reward, key, call.nowMs);
  if (!paid) return paid.error();
  return Json{{"currency", def.code},
              {"balance", paid->balance},
              {"balanceChange", paid->repeated ? 0 : reward.reward},
              {"repeated", paid->repeated}};
}

// Checks every entry before storage is called, so one bad key or value refuses the whole request
// and no part of it is written. The permission applies to all entries of the request alike.
Result<Json> Api::updateUserData(Call& call) {
  auto data = call.body.find("data");
  if (data == call.body.end() || !data->is_object() || data->empty())
    return Error::field("data", "data must be an object with at least one key");
  if (data->size() > settings_.maxKeysPerRequest)
    return Error::field("data", "At most " + std::to_string(settings_.maxKeysPerRequest) + " keys per request");
  std::map<std::string, std::string> entries;
  for (auto& [key, value] : data->items()) {
    if (Status st = checkText(key, "data", 1, settings_.maxKeyBytes, TextRule::NoControl); !st) return st.error();
    if (key == kXpKey) return Error::field("data", std::string(kXpKey) + " is kept by the server: verified games raise it");
    if (!value.is_string()) return Error::field("data", "Value of " + key + " must be a string");
    std::string text = value.get<std::string>();
    if (Status st = checkText(text, "data", 0, settings_.maxValueBytes, TextRule::Any); !st) return st.error();
    entries[key] = std::move(text);
  }
  auto permission = optionalText(call.body, "permission", 16, TextRule::Token, "Private");
  if (!permission) return permission.error();
  if (*permission != "Private" && *permission != "Public")
    return Error::field("permission", "permission must be Private or Public");
  // The per-player limits on keys and bytes go along to storage because they concern the player's
  // whole data, while the checks above see only this request.
  Status st = storage_.updateUserData(call.rowId, entries, *permission == "Public", call.nowMs,
                                      settings_.maxUserDataKeysPerPlayer, settings_.maxUserDataBytesPerPlayer,
                                      !disk_.low(call.nowMs));
  if (!st) {
    Error e = st.error();
    // Suggests a wait of one minute. errorReply turns the 60000 ms into 60 seconds when the
    // error's status is 429 or 503.
    if (e.code == ErrorCode::DiskSpaceLow) e.details["retryAfterMs"].push_back("60000");
    return e;
  }
  return Json{{"updatedKeys", entries.size()}};
}

// Reads the caller's entries, or another player's when accountId names one. The rows come from the
// user data, but the XP entry is replaced by the value storage keeps separately.
Result<Json> Api::getUserData(Call& call) {
  auto accountId = optionalText(call.body, "accountId", 64, TextRule::Token);
  if (!accountId) return accountId.error();
  auto keys = textList(call.body, "keys", settings_.maxKeysPerRequest, settings_.maxKeyBytes, TextRule::NoControl);
  if (!keys) return keys.error();
  std::int64_t rowId = call.rowId;
  std::string publicId = *accountId;
  bool own = accountId->empty();
  if (!own) {
    auto account = accountOf(*accountId);
    if (!account) return account.error();
    rowId = account->rowId;
    // Giving one's own accountId counts as reading one's own data, so private entries are included
    // just as when the field is left out.
    own = rowId == call.rowId;
  } else {
    // The answer names the account by its public id, so it is looked up when the request did not
    // give one. If no row comes back, the id stays empty.
    auto self = storage_.accountsByRowIds({call.rowId});
    if (!self) return self.error();
    if (!self->empty()) publicId = self->front().accountId;
  }
  // Other players see public entries only.
  auto rows = storage_.userData(rowId, *keys, !own);
  if (!rows) return rows.error();
  // An empty key list stands for everything, so XP is added then as well as when it is asked for
  // by name. The entry is marked public, so other players see it too, and its lastUpdatedMs is the
  // time of this request, not the time the XP last changed.
  if (keys->empty() || std::find(keys->begin(), keys->end(), kXpKey) != keys->end()) {
    auto xp = storage_.xp(rowId);
    if (!xp) return xp.error();
    if (*xp) (*rows)[kXpKey] = UserDataRow{std::to_string(**xp), call.nowMs, true};
    else rows->erase(kXpKey);  // written by a client before XP was the server's
  }
  return Json{{"accountId", publicId}, {"data", userDataJson(*rows)}};
}

// Checks the name in three steps: a rough length limit, the shared name rule, then the exact
// length after normalization. The normalized name is what gets stored and returned.
Result<Json> Api::updateDisplayName(Call& call) {
  // The limit is four times the character limit because a UTF-8 character takes up to four bytes.
  // The minimum of 0 lets an empty name through to the later checks. A failure here is recoded, so
  // clients see InvalidDisplayName whichever check refused the name.
  auto typed = textField(call.body, "displayName", 0, settings_.maxDisplayNameChars * 4, TextRule::Any);
  if (!typed) {
    Error e = typed.error();
    e.code = ErrorCode::InvalidDisplayName;
    return e;
  }
  // The game checks the same rule on what the player typed, so both refuse the same names.
  if (DisplayNameFault fault = displayNameFault(*typed); fault != DisplayNameFault::None) {
    Error e = Error::field("displayName", std::string(displayNameFaultMessage(fault)));
    e.code = ErrorCode::InvalidDisplayName;
    e.details["reason"].push_back(std::string(displayNameFaultName(fault)));
    return e;
  }
  // Characters are counted after normalization because it can join code points: "e" followed by a
  // combining acute accent is two code points as typed, but one in NFC.
  const std::string name = toNfc(*typed);
  std::size_t chars = codePointCount(name);
  if (chars < 1 || chars > settings_.maxDisplayNameChars) {
    Error e = Error::field("displayName", "displayName must be 1 to " + std::to_string(settings_.maxDisplayNameChars) +
                                              " characters long");
    e.code = ErrorCode::InvalidDisplayName;
    return e;
  }
  if (Status st = storage_.setDisplayName(call.rowId, name); !st) return st.error();
  // The cached account is dropped only after storage has taken the name. Dropped earlier, it could
  // be cached again with the old name by a request running at the same time.
  accounts_.erase(call.rowId, now());  // this instance shows the new name at once, others within their trust time
  return Json{{"displayName", name}};
}

// Parses the list once for two routes: with a game, the updates go to submitGame, and without one
// they are written directly. An explicit null for "game" counts as no game.
Result<Json> Api::updateStatistics(Call& call) {
  auto game = call.body.find("game");
  const bool withGame = game != call.body.end() && !game->is_null();
  // Static, so that the reference taken below stays valid when the request has no list.
  static const Json kNone = Json::array();
  auto list = call.body.find("statistics");
  // Without a game the list must be present, be an array and hold something. With a game it may be
  // missing or empty, but a value that is not an array is still refused.
  const bool listed = list != call.body.end();
  // With a game the list may be empty or left out: the server knows what the game writes.
  if (listed ? !list->is_array() || (list->empty() && !withGame) : !withGame)
    return Error::field("statistics", "statistics must be a non-empty list");
  const Json& items = listed ? *list : kNone;
  if (items.size() > settings_.maxKeysPerRequest)
    return Error::field("statistics", "At most " + std::to_string(settings_.maxKeysPerRequest) + " statistics per request");
  std::vector<std::pair<StatisticDef, std::int64_t>> updates;
  for (const auto& item : items) {
    if (!item.is_object()) return Error::field("statistics", "Each statistic must be an object");
    auto name = textField(item, "name", 1, settings_.maxKeyBytes, TextRule::NoControl);
    if (!name) return name.error();
    auto value = intField(item, "value", kInt32Min, kInt32Max);
    if (!value) return value.error();
    if (!withGame && isGameStatistic(*name)) {
      Error e = Error::of(ErrorCode::GameRequired, *name + " is written only by a verified game: submit it with its game");
      e.details["statistics"].push_back(e.message);
      return e;
    }
    auto def = statistic(*name);
    if (!def) return def.error();
    updates.emplace_back(*def, *value);
  }
  if (withGame) return submitGame(call, *game, std::move(updates));
  // Storage fills in the changes and the ranks follow only after it has succeeded, so a failed
  // write leaves the leaderboards as they were.
  std::vector<StatChange> changes;
  auto rows = storage_.updateStatistics(call.rowId, updates, changes);
  if (!rows) return rows.error();
  ranks_->apply(changes);
  return Json{{"statistics", statisticsJson(*rows)}};
}

Result<Json> Api::getStatistics(Call& call) {
  auto names = textList(call.body, "names", settings_.maxKeysPerRequest, settings_.maxKeyBytes, TextRule::NoControl);
  if (!names) return names.error();
  auto rows = storage_.statistics(call.rowId, *names);
  if (!rows) return rows.error();
  return Json{{"statistics", statisticsJson(*rows)}};
}

Result<Json> Api::titleNews(Call& call) {
  auto count = intField(call.body, "count", 1, settings_.maxNewsItems, 1);
  if (!count) return count.error();
  auto rows = storage_.latestNews(static_cast<int>(*count));
  if (!rows) return rows.error();
  Json news = Json::array();
  for (auto& n : *rows) news.push_back({{"newsId", n.id}, {"title", n.title}, {"body", n.body}, {"timestampMs", n.createdMs}});
  return Json{{"news", news}};
}

Result<Json> Api::titleData(Call& call) {
  auto keys = textList(call.body, "keys", settings_.maxKeysPerRequest, settings_.maxKeyBytes, TextRule::NoControl);
  if (!keys) return keys.error();
  auto data = storage_.titleData(*keys);
  if (!data) return data.error();
  return Json{{"data", *data}};
}

Result<Json> Api::writeTitleEvent(Call& call) { return writeEvent(call, false); }
Result<Json> Api::writePlayerEvent(Call& call) { return writeEvent(call, true); }

// Stores both kinds of event the same way, under the caller's account; only the "kind" in the
// stored text tells them apart. The size and key checks come before the quota, so a malformed
// event is refused without a storage call.
Result<Json> Api::writeEvent(Call& call, bool player) {
  auto name = textField(call.body, "eventName", 1, settings_.maxKeyBytes, TextRule::Token);
  if (!name) return name.error();
  // A missing body becomes an empty object, but an explicit null is kept as null and refused by
  // the next check.
  Json body = call.body.value("body", Json::object());
  if (!body.is_object()) return Error::field("body", "body must be an object");
  if (body.size() > settings_.maxKeysPerRequest)
    return Error::field("body", "At most " + std::to_string(settings_.maxKeysPerRequest) + " body entries");
  for (auto& [key, _] : body.items())
    if (Status st = checkText(key, "body", 1, settings_.maxKeyBytes, TextRule::NoControl); !st) return st.error();
  auto recent = storage_.playerEventsSince(call.rowId, call.nowMs - kEventQuotaWindowMs);
  if (!recent) return recent.error();
  if (*recent >= settings_.maxEventsPerPlayerPerHour) {
    Error e = Error::of(ErrorCode::TooManyRequests, "This player has sent too many events; try again later");
    // 3600000 / 60 gives 60000 ms, one minute. The window slides, so room can open as older events
    // leave it, well before a full hour has passed.
    e.details["retryAfterMs"].push_back(std::to_string(kEventQuotaWindowMs / 60));
    return e;
  }
  // Events are stamped with the server's time; a client time stamp is not trusted.
  // Title events still record who sent them (the request was authenticated).
  Json stored{{"body", body}, {"kind", player ? "player" : "title"}};
  if (Status st = storage_.writeEvent(call.rowId, *name, dumpJson(stored), call.nowMs); !st) return st.error();
  return Json{{"eventName", *name}, {"timestampMs", call.nowMs}};
}

}  // namespace srv
