/*
 * Checks each request about a player's records, carries it out through storage and turns the
 * outcome into JSON or an Error. The handlers check the fields they read before they write, so a
 * malformed one changes nothing. Both currency calls share changeCurrency, which sends additions
 * on to payReward and books subtractions itself. XP and game statistics are not the client's to
 * set: updateUserData refuses the XP key, and updateStatistics passes a request that carries a
 * game to the game handlers.
 */
#include "server/PlayerHandlers.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "server/DisplayNameRule.h"

namespace srv {
namespace {

// Held as 64-bit values so that sums, negations and comparisons with amounts are done in 64 bits.
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();

// The coins a client may ask for: each achievement's reward (from the configuration), paid once
// per account and only when the server can see the achievement reached. Any other amount is the
// admin tool's.
constexpr std::string_view kAchievementReason = "achievement:";

// The detail is copied from e.message because `message` has already been moved from.
Error rewardRefused(std::string message) {
  Error e = Error::of(ErrorCode::RewardRefused, std::move(message));
  e.details["reason"].push_back(e.message);
  return e;
}

}  // namespace

// Starts from an explicit object so that a player without entries gets {} and not null.
Json PlayerHandlers::userDataJson(const std::map<std::string, UserDataRow>& rows) {
  Json out = Json::object();
  for (auto& [key, row] : rows)
    out[key] = {{"value", row.value}, {"lastUpdatedMs", row.updatedMs}, {"permission", row.isPublic ? "Public" : "Private"}};
  return out;
}

// Keeps the order of `rows`; no rows give an empty list.
Json PlayerHandlers::statisticsJson(const std::vector<StatisticRow>& rows) {
  Json out = Json::array();
  for (auto& s : rows) out.push_back({{"name", s.name}, {"value", s.value}, {"version", s.version}});
  return out;
}

Result<Json> PlayerHandlers::addCurrency(ApiCall& call) { return changeCurrency(call, true); }

Result<Json> PlayerHandlers::subtractCurrency(ApiCall& call) { return changeCurrency(call, false); }

// The amount is never negative in the request; the direction comes from `add` alone, so a client
// cannot turn a subtraction into an addition with a minus sign.
Result<Json> PlayerHandlers::changeCurrency(ApiCall& call, bool add) {
  auto code = textField(call.body, "currency", 1, 16, TextRule::Token);
  if (!code) return code.error();
  auto amount = intField(call.body, "amount", 0, kInt32Max);
  if (!amount) return amount.error();
  auto key = optionalText(call.body, "idempotencyKey", 64, TextRule::Token);
  if (!key) return key.error();
  // The key may be left out, but one that is present must have at least 8 characters: "abc-123"
  // has 7 and is refused. isalnum needs the unsigned char, since a negative value is undefined for
  // it.
  if (call.body.contains("idempotencyKey") &&
      (key->size() < 8 || !std::all_of(key->begin(), key->end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-';
      })))
    return Error::field("idempotencyKey", "idempotencyKey must be 8 to 64 letters, digits, '_' or '-'");
  auto def = ctx_.config.currency(*code);
  if (!def) return def.error();
  // An addition leaves here, so what follows handles subtractions only: an amount of 30 becomes a
  // delta of -30.
  if (add) return payReward(call, *def, *amount, *key);
  std::int64_t delta = add ? *amount : -*amount;
  auto changed = ctx_.storage.changeCurrency(call.rowId, *def, delta, *key, call.nowMs);
  if (!changed) return changed.error();
  // These outcomes come from a storage call that succeeded, so they are tested apart from its
  // errors and answered as the client's mistake.
  if (changed->outcome == CurrencyChange::KeyReused)
    return Error::field("idempotencyKey", "This idempotencyKey was already used for a different change");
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

// Goes from cheap checks to costly ones: the reason, the configured achievement and its amount,
// then the player's progress in storage, and last the payment. The first check that fails ends the
// request with nothing paid.
Result<Json> PlayerHandlers::payReward(ApiCall& call, const CurrencyDef& def, std::int64_t amount, const std::string& key) {
  auto reason = optionalText(call.body, "reason", 64, TextRule::Token);
  if (!reason) return reason.error();
  if (reason->empty()) return rewardRefused("Coins are added only as a reward: name its reason");
  // Only the part after the prefix names the achievement, but the whole reason goes to storage
  // with the payment.
  const std::string id = reason->starts_with(kAchievementReason) ? reason->substr(kAchievementReason.size()) : "";
  // Both lookups must succeed: the goal says which progress to check, and the configuration says
  // how many steps it takes and what it pays.
  auto goal = achievementGoal(id);
  if (!goal) return rewardRefused("No reward is paid for " + *reason);
  auto defs = ctx_.config.achievements();
  if (!defs) return defs.error();
  auto found = std::find_if(defs->begin(), defs->end(), [&](const AchievementDef& d) { return d.id == id; });
  if (found == defs->end()) return rewardRefused("No reward is paid for " + *reason);
  const AchievementDef reward = *found;
  // The client's amount must match exactly: for a reward of 50, both 49 and 51 are refused. The
  // payment below uses the configured number.
  if (amount != reward.reward)
    return rewardRefused("The reward for " + *reason + " is " + std::to_string(reward.reward) + " coins");
  if (*goal == AchievementGoal::Friends) {
    auto friends = ctx_.storage.friendRowIds(call.rowId);
    if (!friends) return friends.error();
    // The cast keeps the comparison signed; with an unsigned size, a negative `steps` would turn
    // into a huge number.
    if (static_cast<std::int64_t>(friends->size()) < reward.steps)
      return rewardRefused("The player has " + std::to_string(friends->size()) + " friends, fewer than " +
                           std::to_string(reward.steps));
  } else if (*goal == AchievementGoal::Xp) {
    auto xp = ctx_.storage.xp(call.rowId);
    if (!xp) return xp.error();
    // A player with no XP record counts as having 0.
    if (xp->value_or(0) < reward.steps)
      return rewardRefused("The player has " + std::to_string(xp->value_or(0)) + " XP, less than " +
                           std::to_string(reward.steps));
  } else if (isPlayGoal(*goal)) {
    // Only the server's count of verified games reaches these (it pays them as it counts).
    auto progress = ctx_.storage.playProgress(call.rowId);
    if (!progress) return progress.error();
    if (progress->steps(*goal) < reward.steps)
      return rewardRefused("The verified games count " + std::to_string(progress->steps(*goal)) + " of " +
                           std::to_string(reward.steps) + " for " + id);
  }
  // A repeat is a success, not an error: with a reward of 50 the first call answers balanceChange
  // 50, and a repeated one answers 0 with `repeated` true, so a client adding up changes does not
  // count it twice.
  auto paid = ctx_.storage.payReward(call.rowId, def, *reason, reward.reward, key, call.nowMs);
  if (!paid) return paid.error();
  return Json{{"currency", def.code},
              {"balance", paid->balance},
              {"balanceChange", paid->repeated ? 0 : reward.reward},
              {"repeated", paid->repeated}};
}

// Collects all entries first and stores them in one call, so one bad key or value refuses the
// whole request.
Result<Json> PlayerHandlers::updateUserData(ApiCall& call) {
  auto data = call.body.find("data");
  if (data == call.body.end() || !data->is_object() || data->empty())
    return Error::field("data", "data must be an object with at least one key");
  if (data->size() > ctx_.settings.maxKeysPerRequest)
    return Error::field("data", "At most " + std::to_string(ctx_.settings.maxKeysPerRequest) + " keys per request");
  std::map<std::string, std::string> entries;
  for (auto& [key, value] : data->items()) {
    if (Status st = checkText(key, "data", 1, ctx_.settings.maxKeyBytes, TextRule::NoControl); !st) return st.error();
    if (key == kXpKey) return Error::field("data", std::string(kXpKey) + " is kept by the server: verified games raise it");
    if (!value.is_string()) return Error::field("data", "Value of " + key + " must be a string");
    std::string text = value.get<std::string>();
    if (Status st = checkText(text, "data", 0, ctx_.settings.maxValueBytes, TextRule::Any); !st) return st.error();
    entries[key] = std::move(text);
  }
  // One permission covers all entries of the request; left out, they are Private.
  auto permission = optionalText(call.body, "permission", 16, TextRule::Token, "Private");
  if (!permission) return permission.error();
  if (*permission != "Private" && *permission != "Public")
    return Error::field("permission", "permission must be Private or Public");
  // The limits per request were checked above. Those per player go to storage, together with
  // whether the disk still has room.
  Status st = ctx_.storage.updateUserData(call.rowId, entries, *permission == "Public", call.nowMs,
                                      ctx_.settings.maxUserDataKeysPerPlayer, ctx_.settings.maxUserDataBytesPerPlayer,
                                      !ctx_.disk.low(call.nowMs));
  if (!st) {
    Error e = st.error();
    // Tells the client to wait a minute (60000 ms) before it tries again.
    if (e.code == ErrorCode::DiskSpaceLow) e.details["retryAfterMs"].push_back("60000");
    return e;
  }
  return Json{{"updatedKeys", entries.size()}};
}

Result<Json> PlayerHandlers::getUserData(ApiCall& call) {
  auto accountId = optionalText(call.body, "accountId", 64, TextRule::Token);
  if (!accountId) return accountId.error();
  auto keys = textList(call.body, "keys", ctx_.settings.maxKeysPerRequest, ctx_.settings.maxKeyBytes, TextRule::NoControl);
  if (!keys) return keys.error();
  // Starts with the caller as the target; an accountId in the request can replace it.
  std::int64_t rowId = call.rowId;
  std::string publicId = *accountId;
  bool own = accountId->empty();
  if (!own) {
    auto account = ctx_.accountOf(*accountId);
    if (!account) return account.error();
    rowId = account->rowId;
    // Naming one's own accountId still counts as own, so the private entries are included.
    own = rowId == call.rowId;
  } else {
    // The answer names the account even when the request did not, so the caller's public
    // identifier is looked up; if no row comes back it stays empty.
    auto self = ctx_.storage.accountsByRowIds({call.rowId});
    if (!self) return self.error();
    if (!self->empty()) publicId = self->front().accountId;
  }
  // Other players see public entries only.
  auto rows = ctx_.storage.userData(rowId, *keys, !own);
  if (!rows) return rows.error();
  // XP is kept apart from user data, so it is laid over the rows when it was asked for by name or
  // when no keys were given.
  if (keys->empty() || std::find(keys->begin(), keys->end(), kXpKey) != keys->end()) {
    auto xp = ctx_.storage.xp(rowId);
    if (!xp) return xp.error();
    // Replaces a stored row of the same key. It is added after the public-only filter, so other
    // players see it too, and its time is that of this call.
    if (*xp) (*rows)[kXpKey] = UserDataRow{std::to_string(**xp), call.nowMs, true};
    else rows->erase(kXpKey);  // written by a client before XP was the server's
  }
  return Json{{"accountId", publicId}, {"data", userDataJson(*rows)}};
}

Result<Json> PlayerHandlers::updateDisplayName(ApiCall& call) {
  // A UTF-8 character takes up to 4 bytes, so the limit here is four times the one in characters:
  // 20 characters allow 80. The minimum is 0 so that an empty name reaches the name rule below.
  auto typed = textField(call.body, "displayName", 0, ctx_.settings.maxDisplayNameChars * 4, TextRule::Any);
  if (!typed) {
    // Each refusal of the name itself carries InvalidDisplayName, whichever check found it.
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
  // The length is counted on the composed form, which is also what is stored: "e" followed by a
  // combining acute accent counts as one character, not two.
  const std::string name = toNfc(*typed);
  std::size_t chars = codePointCount(name);
  if (chars < 1 || chars > ctx_.settings.maxDisplayNameChars) {
    Error e = Error::field("displayName", "displayName must be 1 to " + std::to_string(ctx_.settings.maxDisplayNameChars) +
                                              " characters long");
    e.code = ErrorCode::InvalidDisplayName;
    return e;
  }
  // Store first, then forget: in the other order a request in between could put the old name back
  // in the cache.
  if (Status st = ctx_.storage.setDisplayName(call.rowId, name); !st) return st.error();
  ctx_.profiles.forget(call.rowId, ctx_.now());  // this instance shows the new name at once, others within their trust time
  return Json{{"displayName", name}};
}

Result<Json> PlayerHandlers::updateStatistics(ApiCall& call) {
  auto game = call.body.find("game");
  // A null game counts as no game.
  const bool withGame = game != call.body.end() && !game->is_null();
  static const Json kNone = Json::array();
  auto list = call.body.find("statistics");
  // A field that is present must be a list even with a game, so null is refused; [] passes only
  // with a game.
  const bool listed = list != call.body.end();
  // With a game the list may be empty or left out: the server knows what the game writes.
  if (listed ? !list->is_array() || (list->empty() && !withGame) : !withGame)
    return Error::field("statistics", "statistics must be a non-empty list");
  const Json& items = listed ? *list : kNone;
  if (items.size() > ctx_.settings.maxKeysPerRequest)
    return Error::field("statistics", "At most " + std::to_string(ctx_.settings.maxKeysPerRequest) + " statistics per request");
  // Filled completely before anything is written, so one bad item refuses them all.
  std::vector<std::pair<StatisticDef, std::int64_t>> updates;
  for (const auto& item : items) {
    if (!item.is_object()) return Error::field("statistics", "Each statistic must be an object");
    auto name = textField(item, "name", 1, ctx_.settings.maxKeyBytes, TextRule::NoControl);
    if (!name) return name.error();
    auto value = intField(item, "value", kInt32Min, kInt32Max);
    if (!value) return value.error();
    if (!withGame && GameHandlers::isGameStatistic(*name)) {
      Error e = Error::of(ErrorCode::GameRequired, *name + " is written only by a verified game: submit it with its game");
      e.details["statistics"].push_back(e.message);
      return e;
    }
    auto def = ctx_.config.statistic(*name);
    if (!def) return def.error();
    updates.emplace_back(*def, *value);
  }
  if (withGame) return games_.submitGame(call, *game, std::move(updates));
  std::vector<StatChange> changes;
  auto rows = ctx_.storage.updateStatistics(call.rowId, updates, changes);
  if (!rows) return rows.error();
  // The rank boards are told only after storage has accepted the update, so they do not show a
  // value that was refused.
  ctx_.ranks->apply(changes);
  return Json{{"statistics", statisticsJson(*rows)}};
}

// Takes no accountId: it reads the caller's own statistics.
Result<Json> PlayerHandlers::getStatistics(ApiCall& call) {
  auto names = textList(call.body, "names", ctx_.settings.maxKeysPerRequest, ctx_.settings.maxKeyBytes, TextRule::NoControl);
  if (!names) return names.error();
  auto rows = ctx_.storage.statistics(call.rowId, *names);
  if (!rows) return rows.error();
  return Json{{"statistics", statisticsJson(*rows)}};
}

}  // namespace srv
