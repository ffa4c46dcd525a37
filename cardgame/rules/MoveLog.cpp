/*
 * Converts a move log to compact JSON and back. Writing stores each time as the gap since the
 * previous entry of its list; reading adds the gaps up again and gives up at the first value that
 * breaks a limit. Whether a cell exists is not checked here, as the board is not known; Game::tap
 * refuses one it does not have.
 */
#include "cardgame/rules/MoveLog.h"

#include <cstdint>

namespace rules {
namespace {

// Raising this makes fromJson refuse logs written before, as it accepts this value alone.
constexpr int kVersion = 1;

std::optional<MoveLog> fail(std::string* error, const char* why) {
  if (error) *error = why;
  return std::nullopt;
}

// Reads a flat array of pairs of non-negative integers; false when it is not one.
bool readPairs(const nlohmann::json& json, const char* key, std::size_t maxPairs,
               std::vector<std::pair<std::int64_t, std::int64_t>>& out, const char*& why) {
  auto it = json.find(key);
  if (it == json.end()) return true;  // an empty list may be left out
  // The comma expression stores the reason in why before false is returned.
  if (!it->is_array()) return (why = "not an array"), false;
  if (it->size() % 2 != 0) return (why = "odd array"), false;
  if (it->size() / 2 > maxPairs) return (why = "too many entries"), false;
  for (std::size_t i = 0; i < it->size(); i += 2) {
    const auto& a = (*it)[i];
    const auto& b = (*it)[i + 1];
    if (!a.is_number_integer() || !b.is_number_integer()) return (why = "not an integer"), false;
    const auto x = a.get<std::int64_t>();
    const auto y = b.get<std::int64_t>();
    // One bound serves cells, gaps and hold lengths alike, and keeps the later casts to int in
    // range.
    if (x < 0 || y < 0 || x > MoveLog::kMaxMs || y > MoveLog::kMaxMs) return (why = "out of range"), false;
    out.emplace_back(x, y);
  }
  return true;
}

}  // namespace

nlohmann::json MoveLog::toJson() const {
  auto t = nlohmann::json::array();
  int last = 0;
  for (const Tap& tap : taps) {
    t.push_back(tap.cell);
    // Taps must be in time order, or a gap turns negative and fromJson refuses it. Cell 3 at 1500
    // and cell 7 at 2200 become 3, 1500, 7, 700.
    t.push_back(tap.atMs - last);
    last = tap.atMs;
  }
  auto h = nlohmann::json::array();
  last = 0;
  for (const Hold& hold : holds) {
    // The gap leaves out the previous hold's length, because the game clock stands still during a
    // hold.
    h.push_back(hold.atMs - last);
    h.push_back(hold.forMs);
    last = hold.atMs;
  }
  nlohmann::json out{{"v", kVersion}, {"t", std::move(t)}, {"h", std::move(h)}, {"e", endMs}};
  if (!peeks.empty()) {
    auto p = nlohmann::json::array();
    last = 0;
    for (int at : peeks) {
      p.push_back(at - last);
      last = at;
    }
    out["p"] = std::move(p);
  }
  return out;
}

std::optional<MoveLog> MoveLog::fromJson(const nlohmann::json& json, std::string* error) {
  if (!json.is_object()) return fail(error, "not an object");
  auto v = json.find("v");
  if (v == json.end() || !v->is_number_integer() || v->get<std::int64_t>() != kVersion)
    return fail(error, "unknown version");
  auto e = json.find("e");
  if (e == json.end() || !e->is_number_integer()) return fail(error, "no end time");
  const auto end = e->get<std::int64_t>();
  if (end < 0 || end > kMaxMs) return fail(error, "end time out of range");

  const char* why = "";
  std::vector<std::pair<std::int64_t, std::int64_t>> taps, holds;
  if (!readPairs(json, "t", kMaxTaps, taps, why) || !readPairs(json, "h", kMaxHolds, holds, why))
    return fail(error, why);

  MoveLog log;
  log.endMs = static_cast<int>(end);
  std::int64_t at = 0;
  for (const auto& [cell, dt] : taps) {
    at += dt;
    // Each gap is within kMaxMs but their sum may not be, so the running total is checked at every
    // step.
    if (at > kMaxMs) return fail(error, "time out of range");
    log.taps.push_back({static_cast<int>(cell), static_cast<int>(at)});
  }
  at = 0;
  for (const auto& [dt, forMs] : holds) {
    at += dt;
    if (at > kMaxMs) return fail(error, "time out of range");
    log.holds.push_back({static_cast<int>(at), static_cast<int>(forMs)});
  }
  // Peeks are single gaps, not pairs, so readPairs does not fit and its checks are made here one
  // by one.
  if (auto p = json.find("p"); p != json.end()) {
    if (!p->is_array()) return fail(error, "not an array");
    if (p->size() > kMaxPeeks) return fail(error, "too many entries");
    at = 0;
    for (const auto& dt : *p) {
      if (!dt.is_number_integer()) return fail(error, "not an integer");
      const auto d = dt.get<std::int64_t>();
      if (d < 0 || d > kMaxMs) return fail(error, "out of range");
      at += d;
      if (at > kMaxMs) return fail(error, "time out of range");
      log.peeks.push_back(static_cast<int>(at));
    }
  }
  return log;
}

}  // namespace rules
