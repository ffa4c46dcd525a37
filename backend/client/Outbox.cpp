/*
 * Keeps unconfirmed writes in memory in the order they were added and mirrors them to a JSON file.
 * The constructor loads that file once; from then on memory is the truth, and each method that
 * changes something calls save(), which rewrites the whole file. A save that fails is only logged:
 * the change stays in memory and is written by the next save that succeeds. Ids are handed out
 * anew at each load, so an id means nothing after a restart.
 */
#include "backend/client/Outbox.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "runtime/Log.h"

namespace backend {
namespace fs = std::filesystem;
using Json = nlohmann::json;

Outbox::Outbox(std::string path) : path_(std::move(path)) {
  if (!path_.empty()) load();
}

// One malformed entry rejects the whole list: entries already read are dropped and the file is
// renamed to keep its contents. The optional fields may be missing or of the wrong type and then
// keep their defaults.
void Outbox::load() {
  std::error_code ec;
  if (!fs::exists(path_, ec)) return;
  std::ifstream in(path_, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, bad JSON or an empty file gives a discarded value, which fails the
  // is_object() test.
  Json doc = Json::parse(text.str(), nullptr, false);
  bool ok = doc.is_object() && doc.contains("entries") && doc["entries"].is_array();
  if (ok) {
    // Files of older versions carry no accounts: their entries wait for the next login.
    if (doc.contains("account") && doc["account"].is_string()) lastAccount_ = doc["account"].get<std::string>();
    for (auto& e : doc["entries"]) {
      if (!e.is_object() || !e.contains("op") || !e["op"].is_string() || !e.contains("body") || !e["body"].is_string()) {
        ok = false;
        break;
      }
      Entry entry{nextId_++, e["op"].get<std::string>(), e["body"].get<std::string>(), "", 0, false};
      if (e.contains("account") && e["account"].is_string()) entry.account = e["account"].get<std::string>();
      if (e.contains("madeMs") && e["madeMs"].is_number_integer()) entry.madeMs = e["madeMs"].get<std::int64_t>();
      if (e.contains("maybeSent") && e["maybeSent"].is_boolean()) entry.maybeSent = e["maybeSent"].get<bool>();
      entries_.push_back(std::move(entry));
    }
  }
  if (!ok) {
    entries_.clear();
    rt::Log::error("Unsent writes file " + path_ + " is unreadable; set aside as " + path_ + ".corrupt");
    fs::rename(path_, path_ + ".corrupt", ec);
  }
}

// The pointer holds while entries are appended, as a deque does not move its elements then;
// remove() may invalidate it.
const Outbox::Entry* Outbox::find(std::uint64_t id) const {
  auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
  return it == entries_.end() ? nullptr : &*it;
}

Outbox::Entry* Outbox::at(std::uint64_t id) { return const_cast<Entry*>(find(id)); }

std::optional<std::uint64_t> Outbox::add(std::string op, std::string body, std::string account, std::int64_t madeMs) {
  if (entries_.size() >= kMaxEntries) {
    rt::Log::error("Unsent writes list is full; " + op + " is not kept");
    return std::nullopt;
  }
  entries_.push_back({nextId_, std::move(op), std::move(body), std::move(account), madeMs, false});
  save();
  return nextId_++;
}

void Outbox::update(std::uint64_t id, std::string body) {
  if (auto* e = at(id)) {
    e->body = std::move(body);
    save();
  }
}

void Outbox::markMaybeSent(std::uint64_t id) {
  if (auto* e = at(id); e && !e->maybeSent) {
    e->maybeSent = true;
    save();
  }
}

void Outbox::remove(std::uint64_t id) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
  if (it == entries_.end()) return;
  entries_.erase(it);
  save();
}

void Outbox::adopt(const std::string& account) {
  bool changed = false;
  for (auto& e : entries_)
    if (e.account.empty()) {
      e.account = account;
      changed = true;
    }
  if (changed) save();
}

void Outbox::setLastAccount(const std::string& account) {
  if (lastAccount_ == account) return;
  lastAccount_ = account;
  save();
}

// An empty list still writes a file once an account is known; only with neither is the file
// removed.
void Outbox::save() const {
  if (path_.empty()) return;
  std::error_code ec;
  if (entries_.empty() && lastAccount_.empty()) {
    fs::remove(path_, ec);
    return;
  }
  Json list = Json::array();
  for (auto& e : entries_)
    list.push_back({{"op", e.op}, {"body", e.body}, {"account", e.account}, {"madeMs", e.madeMs}, {"maybeSent", e.maybeSent}});
  const std::string tmp = path_ + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    // Text that is not valid UTF-8 is written with replacement characters; by default dump() would
    // throw.
    out << Json{{"account", lastAccount_}, {"entries", list}}.dump(-1, ' ', false, Json::error_handler_t::replace);
    out.flush();
    if (!out) {
      rt::Log::error("Cannot write unsent writes to " + tmp);
      return;
    }
  }
  // The stream is closed by now, and a failed write has returned before this, leaving the old file
  // in place.
  fs::rename(tmp, path_, ec);
  if (ec) rt::Log::error("Cannot replace " + path_ + ": " + ec.message());
}

}  // namespace backend
