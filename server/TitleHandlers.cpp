/*
 * Serves news and title data from storage and records the events players send. The reading methods
 * check the request's fields, query storage and wrap the result as JSON. Both event methods go
 * through writeEvent, which validates the whole event before it counts the player's recent ones
 * and writes, so a malformed request is refused without touching storage.
 */
#include "server/TitleHandlers.h"

namespace srv {
namespace {

constexpr std::int64_t kEventQuotaWindowMs = 3600'000;

}  // namespace

Result<Json> TitleHandlers::titleNews(ApiCall& call) {
  auto count = intField(call.body, "count", 1, ctx_.settings.maxNewsItems, 1);
  if (!count) return count.error();
  auto rows = ctx_.storage.latestNews(static_cast<int>(*count));
  if (!rows) return rows.error();
  Json news = Json::array();
  for (auto& n : *rows) news.push_back({{"newsId", n.id}, {"title", n.title}, {"body", n.body}, {"timestampMs", n.createdMs}});
  return Json{{"news", news}};
}

Result<Json> TitleHandlers::titleData(ApiCall& call) {
  auto keys = textList(call.body, "keys", ctx_.settings.maxKeysPerRequest, ctx_.settings.maxKeyBytes, TextRule::NoControl);
  if (!keys) return keys.error();
  auto data = ctx_.storage.titleData(*keys);
  if (!data) return data.error();
  return Json{{"data", *data}};
}

Result<Json> TitleHandlers::writeTitleEvent(ApiCall& call) { return writeEvent(call, false); }

Result<Json> TitleHandlers::writePlayerEvent(ApiCall& call) { return writeEvent(call, true); }

Result<Json> TitleHandlers::writeEvent(ApiCall& call, bool player) {
  auto name = textField(call.body, "eventName", 1, ctx_.settings.maxKeyBytes, TextRule::Token);
  if (!name) return name.error();
  // A missing body becomes an empty object, while an explicit null stays null and is refused
  // below.
  Json body = call.body.value("body", Json::object());
  if (!body.is_object()) return Error::field("body", "body must be an object");
  if (body.size() > ctx_.settings.maxKeysPerRequest)
    return Error::field("body", "At most " + std::to_string(ctx_.settings.maxKeysPerRequest) + " body entries");
  for (auto& [key, _] : body.items())
    if (Status st = checkText(key, "body", 1, ctx_.settings.maxKeyBytes, TextRule::NoControl); !st) return st.error();
  auto recent = ctx_.storage.playerEventsSince(call.rowId, call.nowMs - kEventQuotaWindowMs);
  if (!recent) return recent.error();
  // The count covers the hour up to now, so nothing resets on the clock hour. With a limit of 100,
  // the event that finds 99 stored is written and the one that finds 100 is refused.
  if (*recent >= ctx_.settings.maxEventsPerPlayerPerHour) {
    Error e = Error::of(ErrorCode::TooManyRequests, "This player has sent too many events; try again later");
    // A fixed hint of 3,600,000 / 60 = 60,000 ms: one minute, not the whole hour, as older events
    // keep leaving the window.
    e.details["retryAfterMs"].push_back(std::to_string(kEventQuotaWindowMs / 60));
    return e;
  }
  // Events are stamped with the server's time; a client time stamp is not trusted.
  // Title events still record who sent them (the request was authenticated).
  Json stored{{"body", body}, {"kind", player ? "player" : "title"}};
  if (Status st = ctx_.storage.writeEvent(call.rowId, *name, dumpJson(stored), call.nowMs); !st) return st.error();
  return Json{{"eventName", *name}, {"timestampMs", call.nowMs}};
}

}  // namespace srv
