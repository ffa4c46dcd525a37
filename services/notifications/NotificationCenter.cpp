// JSON layout: {"lastId": N, "pending": [{...}, ...]}, fire times as milliseconds since the Unix
// epoch. Unknown fields are ignored and missing ones take their defaults, so older files load.
#include "services/notifications/NotificationCenter.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "runtime/Log.h"

namespace notifications {

using nlohmann::json;

namespace {

json toJson(const Rgba& c) { return json::array({c.r, c.g, c.b, c.a}); }

Rgba rgbaFrom(const json& j) {
  Rgba c;
  // Anything but an array of four leaves the default opaque white. A text element inside such an
  // array makes get throw, and load() then rejects the whole file.
  if (j.is_array() && j.size() == 4) c = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
  return c;
}

json toJson(const Notification& n) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(n.fireTime.time_since_epoch()).count();
  return {{"id", n.id},
          {"fireTime", ms},
          {"title", n.title},
          {"message", n.message},
          {"tickerText", n.tickerText},
          {"sound", n.sound},
          {"vibrate", n.vibrate},
          {"vibratePattern", n.vibratePattern},
          {"light", n.light},
          {"lightOnMs", n.lightOnMs},
          {"lightOffMs", n.lightOffMs},
          {"lightColor", toJson(n.lightColor)},
          {"smallIcon", n.smallIcon},
          {"smallIconColor", toJson(n.smallIconColor)},
          {"largeIcon", n.largeIcon},
          {"timing", n.timing == Timing::Inexact ? "inexact" : "exact"},
          {"importance", static_cast<int>(n.importance)},
          {"callbackData", n.callbackData}};
}

Notification notificationFrom(const json& j) {
  Notification n;
  // value() falls back only when the key is absent. A field of the wrong type, such as a text
  // "id", throws and load() rejects the whole file.
  n.id = j.value("id", 0);
  n.fireTime = TimePoint(std::chrono::milliseconds(j.value("fireTime", std::int64_t{0})));
  n.title = j.value("title", "");
  n.message = j.value("message", "");
  n.tickerText = j.value("tickerText", "");
  n.sound = j.value("sound", true);
  n.vibrate = j.value("vibrate", true);
  n.vibratePattern = j.value("vibratePattern", std::vector<int>{});
  n.light = j.value("light", false);
  n.lightOnMs = j.value("lightOnMs", 0);
  n.lightOffMs = j.value("lightOffMs", 0);
  if (j.contains("lightColor")) n.lightColor = rgbaFrom(j["lightColor"]);
  n.smallIcon = j.value("smallIcon", "");
  if (j.contains("smallIconColor")) n.smallIconColor = rgbaFrom(j["smallIconColor"]);
  n.largeIcon = j.value("largeIcon", "");
  n.timing = j.value("timing", "exact") == "inexact" ? Timing::Inexact : Timing::Exact;
  int importance = j.value("importance", 1);
  // Importance is stored as its number, so reordering the enumerators would change what existing
  // files mean. The range is checked before the cast: 3 is Max, while 7 becomes Default.
  n.importance = importance >= 0 && importance <= 3 ? static_cast<Importance>(importance) : Importance::Default;
  n.callbackData = j.value("callbackData", "");
  return n;
}

}  // namespace

NotificationCenter::NotificationCenter(std::filesystem::path file, std::unique_ptr<Presenter> presenter)
    : file_(std::move(file)), presenter_(std::move(presenter)) {
  load();
}

std::filesystem::path NotificationCenter::defaultPath(const std::filesystem::path& dataDir) {
  return dataDir / "notifications.json";
}

namespace {
// Built on the first call, so start-up order does not matter. It must stay non-null between calls,
// as current() dereferences it unchecked.
std::unique_ptr<NotificationCenter>& slot() {
  static std::unique_ptr<NotificationCenter> installed = std::make_unique<NotificationCenter>(std::filesystem::path());
  return installed;
}
}  // namespace

NotificationCenter& NotificationCenter::current() { return *slot(); }

// A reference taken from current() earlier still points at the old center, so it stays valid only
// while the caller keeps the returned pointer.
std::unique_ptr<NotificationCenter> NotificationCenter::install(std::unique_ptr<NotificationCenter> next) {
  if (!next) next = std::make_unique<NotificationCenter>(std::filesystem::path());
  auto old = std::move(slot());
  slot() = std::move(next);
  return old;
}

void NotificationCenter::load() {
  if (file_.empty()) return;
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  std::ifstream in(file_);
  try {
    json doc = json::parse(in);
    lastId_ = doc.value("lastId", 0);
    // at() throws when "pending" is absent, so such a file counts as unreadable, while a missing
    // lastId just reads as 0.
    for (const auto& entry : doc.at("pending")) {
      pending_.push_back(notificationFrom(entry));
      // A stored lastId of 3 with a pending id of 9 gives 9, so nextId() goes on with 10 and
      // cannot collide.
      if (pending_.back().id > lastId_) lastId_ = pending_.back().id;
    }
  } catch (const std::exception& e) {
    // Entries read before the failure are dropped too, so the list is whole or empty.
    pending_.clear();
    lastId_ = 0;
    // Keep the unreadable file for inspection instead of overwriting it with the next save.
    auto aside = file_;
    aside += ".corrupt";
    std::filesystem::rename(file_, aside, ec);
    rt::Log::error("Notifications: cannot read " + file_.string() + ": " + e.what());
  }
}

SaveStatus NotificationCenter::save() {
  if (file_.empty()) return SaveStatus::Ok;
  json list = json::array();
  for (const auto& n : pending_) list.push_back(toJson(n));
  json doc = {{"lastId", lastId_}, {"pending", list}};
  std::error_code ec;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  auto temp = file_;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    out << doc.dump(2) << '\n';
    // Flushing first lets the check below see a failed write; a failure while the destructor
    // closes the stream would go unnoticed.
    out.flush();
    if (!out) {
      rt::Log::error("Notifications: cannot write " + temp.string());
      return SaveStatus::WriteFailed;
    }
  }
  std::filesystem::rename(temp, file_, ec);
  if (ec) {
    rt::Log::error("Notifications: cannot replace " + file_.string() + ": " + ec.message());
    return SaveStatus::WriteFailed;
  }
  return SaveStatus::Ok;
}

int NotificationCenter::nextId() {
  ++lastId_;
  // Persist the id source with the list, so ids stay unique across runs.
  save();
  return lastId_;
}

// An entry with the same id is erased first, so the new one goes to the end of the list. An id
// chosen by the caller can raise lastId_: after 50, nextId() returns 51.
SaveStatus NotificationCenter::schedule(Notification notification) {
  std::erase_if(pending_, [&](const Notification& n) { return n.id == notification.id; });
  if (notification.id > lastId_) lastId_ = notification.id;
  pending_.push_back(std::move(notification));
  return saveAndSync();
}

SaveStatus NotificationCenter::cancel(int id) {
  std::erase_if(pending_, [&](const Notification& n) { return n.id == id; });
  return saveAndSync();
}

SaveStatus NotificationCenter::cancelAll() {
  pending_.clear();
  return saveAndSync();
}

// One save and one sync cover both steps, so neither the file nor the scheduler sees an empty list
// in between.
SaveStatus NotificationCenter::replaceAll(std::optional<Notification> next) {
  pending_.clear();
  if (next) {
    if (next->id > lastId_) lastId_ = next->id;
    pending_.push_back(std::move(*next));
  }
  return saveAndSync();
}

void NotificationCenter::setSystemScheduler(std::unique_ptr<SystemScheduler> scheduler) {
  system_ = std::move(scheduler);
  if (system_) system_->sync(pending_);
}

// The scheduler gets the list in memory even when the write failed, as the change is not rolled
// back; the status speaks only for the file.
SaveStatus NotificationCenter::saveAndSync() {
  SaveStatus status = save();
  if (system_) system_->sync(pending_);
  return status;
}

// A reminder whose fireTime equals now is due. The due ones are copied out and the shorter list
// saved before any is presented, so a crash while presenting does not show them again and a
// presenter may change the list without upsetting the loop.
int NotificationCenter::deliverDue(TimePoint now) {
  std::vector<Notification> due;
  std::erase_if(pending_, [&](const Notification& n) {
    if (n.fireTime > now) return false;
    due.push_back(n);
    return true;
  });
  if (due.empty()) return 0;
  saveAndSync();
  for (const auto& n : due) {
    if (presenter_) presenter_->present(n);
    else rt::Log::info("Notification " + n.title + ": " + n.message);
  }
  return static_cast<int>(due.size());
}

}  // namespace notifications
