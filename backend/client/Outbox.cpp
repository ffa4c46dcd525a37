/*
 * Holds the unconfirmed writes in memory and mirrors them to a JSON file. The constructor loads
 * the file; add() and remove() change the list, then save() writes all of it again. Ids are not
 * stored: loading numbers the entries from 1, so an id is valid only for this object's lifetime.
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

void Outbox::load() {
  std::error_code ec;
  if (!fs::exists(path_, ec)) return;
  std::ifstream in(path_, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, bad text, an empty file included, gives a value that is not an object and
  // so fails the check below.
  Json doc = Json::parse(text.str(), nullptr, false);
  bool ok = doc.is_object() && doc.contains("entries") && doc["entries"].is_array();
  if (ok) {
    for (auto& e : doc["entries"]) {
      // One malformed entry rejects the whole file, including the entries read before it.
      if (!e.is_object() || !e.contains("op") || !e["op"].is_string() || !e.contains("body") || !e["body"].is_string()) {
        ok = false;
        break;
      }
      entries_.push_back({nextId_++, e["op"].get<std::string>(), e["body"].get<std::string>()});
    }
  }
  if (!ok) {
    entries_.clear();
    rt::Log::error("Unsent writes file " + path_ + " is unreadable; set aside as " + path_ + ".corrupt");
    fs::rename(path_, path_ + ".corrupt", ec);
  }
}

std::optional<std::uint64_t> Outbox::add(std::string op, std::string body) {
  // A full list refuses the new write and keeps the older ones.
  if (entries_.size() >= kMaxEntries) {
    rt::Log::error("Unsent writes list is full; " + op + " is not kept");
    return std::nullopt;
  }
  entries_.push_back({nextId_, std::move(op), std::move(body)});
  // A failed save is only logged; the entry stays in memory and its id is still returned.
  save();
  return nextId_++;
}

void Outbox::remove(std::uint64_t id) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
  if (it == entries_.end()) return;
  entries_.erase(it);
  save();
}

void Outbox::save() const {
  if (path_.empty()) return;
  std::error_code ec;
  if (entries_.empty()) {
    fs::remove(path_, ec);
    return;
  }
  Json list = Json::array();
  for (auto& e : entries_) list.push_back({{"op", e.op}, {"body", e.body}});
  const std::string tmp = path_ + ".tmp";
  {
    // The inner scope closes the stream before the rename. On a write error the previous file
    // stays in place.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    // Invalid UTF-8 is replaced, as dump() would otherwise throw.
    out << Json{{"entries", list}}.dump(-1, ' ', false, Json::error_handler_t::replace);
    out.flush();
    if (!out) {
      rt::Log::error("Cannot write unsent writes to " + tmp);
      return;
    }
  }
  fs::rename(tmp, path_, ec);
  if (ec) rt::Log::error("Cannot replace " + path_ + ": " + ec.message());
}

}  // namespace backend
