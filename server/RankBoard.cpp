#include "server/RankBoard.h"

namespace srv {
namespace {
constexpr int kBatch = 50'000;
}

Status RankBoard::load() {
  std::lock_guard pullLock(pullMutex_);
  return pull();
}

Status RankBoard::refresh() {
  std::lock_guard pullLock(pullMutex_);
  auto now = std::chrono::steady_clock::now();
  if (refreshMs_ > 0 && now - lastPull_ < std::chrono::milliseconds(refreshMs_)) return okStatus();
  return pull();
}

Status RankBoard::pull() {
  for (;;) {
    std::int64_t from = watermark();
    auto changes = storage_.statChangesSince(from, kBatch);
    if (!changes) return changes.error();
    if (!changes->empty()) {
      std::unique_lock lock(mutex_);
      for (const auto& c : *changes) boards_[c.statistic].upsert(c.rowId, c.value, c.seq);
      watermark_ = std::max(watermark_, changes->back().seq);
    }
    if (changes->size() < static_cast<std::size_t>(kBatch)) break;
  }
  lastPull_ = std::chrono::steady_clock::now();
  return okStatus();
}

void RankBoard::apply(const std::vector<StatChange>& changes) {
  // The watermark does not move here: another instance's earlier change may not be pulled yet.
  std::unique_lock lock(mutex_);
  for (const auto& c : changes) boards_[c.statistic].upsert(c.rowId, c.value, c.seq);
}

void RankBoard::read(const std::string& statistic, const std::function<void(const RankIndex*)>& read) const {
  std::shared_lock lock(mutex_);
  auto it = boards_.find(statistic);
  read(it == boards_.end() ? nullptr : &it->second);
}

std::vector<std::pair<std::string, std::size_t>> RankBoard::sizes() const {
  std::shared_lock lock(mutex_);
  std::vector<std::pair<std::string, std::size_t>> out;
  for (const auto& [name, index] : boards_) out.emplace_back(name, index.size());
  return out;
}

std::int64_t RankBoard::watermark() const {
  std::shared_lock lock(mutex_);
  return watermark_;
}

}  // namespace srv
