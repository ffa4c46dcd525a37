// SignedDeals: the file is JSON: {"account", "ahead": {board: [deal wire...]}, "batch": {...}}.
#include "backend/SignedDeals.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "backend/client/RecordsJson.h"

namespace {

// Holds signed deals per board in two maps, ahead_ and batch_, and mirrors both in one JSON file
// tagged with the account. setStore fills the maps from the file, a take removes the deal it
// returns, and save writes both maps back. Taking, adding and setting a batch change memory only,
// so the caller saves afterwards; belongTo saves by itself when the account changes.
constexpr Difficulty kBoards[] = {Difficulty::Easy, Difficulty::Normal, Difficulty::Hard};

// Purges expired deals first, then removes and returns the oldest left. A deal expiring exactly
// now is gone: with now at 100, expiresAt 100 is dropped and 101 is handed out.
std::optional<backend::GameDealRecord> takeFirst(std::vector<backend::GameDealRecord>& held, std::int64_t now) {
  held.erase(std::remove_if(held.begin(), held.end(), [&](const auto& d) { return d.expiresAt <= now; }), held.end());
  if (held.empty()) return std::nullopt;
  auto deal = held.front();
  held.erase(held.begin());
  return deal;
}

}  // namespace

void SignedDeals::setStore(std::string path) {
  store_ = std::move(path);
  if (store_.empty()) return;
  std::ifstream in(store_);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  // Parsing with exceptions off turns a damaged file into a non-object, so loading ends with
  // nothing held.
  auto j = nlohmann::json::parse(text.str(), nullptr, false);
  if (!j.is_object()) return;
  account_ = j.value("account", "");
  for (auto* held : {&ahead_, &batch_}) {
    const auto& part = j.value(held == &ahead_ ? "ahead" : "batch", nlohmann::json::object());
    if (!part.is_object()) continue;
    for (Difficulty board : kBoards) {
      auto it = part.find(toString(board));
      if (it == part.end() || !it->is_array()) continue;
      for (const auto& wire : *it) (*held)[board].push_back(backend::wire::decodeDeal(wire));
    }
  }
}

void SignedDeals::save() const {
  if (store_.empty()) return;
  nlohmann::json j{{"account", account_}, {"ahead", nlohmann::json::object()}, {"batch", nlohmann::json::object()}};
  for (const auto* held : {&ahead_, &batch_})
    for (const auto& [board, deals] : *held) {
      auto& list = j[held == &ahead_ ? "ahead" : "batch"][toString(board)] = nlohmann::json::array();
      for (const auto& d : deals) list.push_back(d.wire);
    }
  const std::string tmp = store_ + ".tmp";
  {
    // The inner block closes the stream, flushing it, before the rename puts the file in place.
    std::ofstream out(tmp, std::ios::trunc);
    out << j.dump();
    if (!out) return;
  }
  std::rename(tmp.c_str(), store_.c_str());
}

// Logging in again with the same account returns early and keeps the deals.
void SignedDeals::belongTo(const std::string& accountId) {
  if (account_ == accountId) return;
  ahead_.clear();
  batch_.clear();
  account_ = accountId;
  save();
}

std::optional<backend::GameDealRecord> SignedDeals::takeAhead(Difficulty board, std::int64_t nowSeconds) {
  return takeFirst(ahead_[board], nowSeconds);
}

std::optional<backend::GameDealRecord> SignedDeals::takeBatch(Difficulty board, std::int64_t nowSeconds) {
  return takeFirst(batch_[board], nowSeconds);
}

bool SignedDeals::hasAhead(Difficulty board) const {
  auto it = ahead_.find(board);
  return it != ahead_.end() && !it->second.empty();
}

void SignedDeals::addAhead(Difficulty board, backend::GameDealRecord deal) { ahead_[board].push_back(std::move(deal)); }

// Replaces the board's whole batch, where addAhead appends.
void SignedDeals::setBatch(Difficulty board, std::vector<backend::GameDealRecord> deals) {
  batch_[board] = std::move(deals);
}

int SignedDeals::count(Difficulty board) const {
  auto count = [&](const Held& held) {
    auto it = held.find(board);
    return it == held.end() ? 0 : static_cast<int>(it->second.size());
  };
  return count(ahead_) + count(batch_);
}
