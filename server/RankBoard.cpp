/*
 * Serves leaderboard reads from memory while merging two streams of changes: those handed to apply
 * and those pull fetches from storage. Both go through the same upsert, so an overlap between them
 * does no harm. pullMutex_ admits one puller at a time and guards lastPull_, while mutex_ guards
 * the boards and the watermark; where both are held, pullMutex_ is taken first.
 */
#include "server/RankBoard.h"

namespace srv {
namespace {
constexpr int kBatch = 50'000;
}

Status RankBoard::start() {
  std::lock_guard pullLock(pullMutex_);
  return pull();
}

Status RankBoard::rebuild() {
  std::lock_guard pullLock(pullMutex_);
  {
    // Both are reset under one lock: cleared boards with the old watermark would make the next
    // pull skip everything before it.
    std::unique_lock lock(mutex_);
    boards_.clear();
    watermark_ = 0;
  }
  return pull();
}

Status RankBoard::remove(std::int64_t, const std::vector<std::string>&) { return rebuild(); }

Status RankBoard::refresh() {
  // A pull already under way (perhaps held up by a stalled database) brings the changes; this
  // read answers from what the index holds instead of queueing behind it.
  std::unique_lock pullLock(pullMutex_, std::try_to_lock);
  if (!pullLock) return okStatus();
  auto now = std::chrono::steady_clock::now();
  if (refreshMs_ > 0 && now - lastPull_ < std::chrono::milliseconds(refreshMs_)) return okStatus();
  return pull();
}

// The caller holds pullMutex_. Storage is queried without mutex_, so readers wait only while a
// batch is merged. On an error the merged batches and their watermark stay, and the next pull
// resumes there.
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
    // A full batch may have more behind it: 50,000 changes lead to another query, 49,999 end the
    // loop.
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

Status RankBoard::read(const std::string& statistic, const std::function<void(const RankIndex*)>& read) {
  // When storage cannot be read, the index still holds every change up to the last pull and
  // every one of this instance: a slightly stale board beats none.
  (void)refresh();
  // Taken after the refresh, because a pull locks mutex_ exclusively and would deadlock against a
  // shared lock held by this thread. The index pointer is for use inside the callback only, so
  // callers copy out what they need.
  std::shared_lock lock(mutex_);
  auto it = boards_.find(statistic);
  read(it == boards_.end() ? nullptr : &it->second);
  return okStatus();
}

Result<std::vector<RankEntry>> RankBoard::top(const std::string& statistic, std::int64_t start, std::int64_t count,
                                              std::int64_t) {
  std::vector<RankEntry> entries;
  Status st = read(statistic, [&](const RankIndex* index) {
    if (index) entries = index->range(start, count);
  });
  if (!st) return st.error();
  return entries;
}

Result<std::vector<RankEntry>> RankBoard::around(const std::string& statistic, std::int64_t rowId,
                                                 std::int64_t count, std::int64_t) {
  std::vector<RankEntry> entries;
  Status st = read(statistic, [&](const RankIndex* index) {
    std::int64_t ranked = index ? static_cast<std::int64_t>(index->size()) : 0;
    auto own = index ? index->entryOf(rowId) : std::nullopt;
    std::int64_t pos = own ? own->position : ranked;
    // An absent player takes the place after the last, so the total counts one more. With 10
    // ranked and count 5, pos is 10 and the total 11: the window starts at 6, range gives places 6
    // to 9, and the player is appended at 10.
    std::int64_t start = windowStart(pos, own ? ranked : ranked + 1, count);
    if (index) entries = index->range(start, count);
    if (!own && pos < start + count) entries.push_back(RankEntry{rowId, 0, pos});
  });
  if (!st) return st.error();
  return entries;
}

Result<std::vector<std::optional<RankIndex::Key>>> RankBoard::keysOf(const std::string& statistic,
                                                                      const std::vector<std::int64_t>& rowIds) {
  std::vector<std::optional<RankIndex::Key>> keys;
  Status st = read(statistic, [&](const RankIndex* index) {
    for (auto id : rowIds) keys.push_back(index ? index->keyOf(id) : std::nullopt);
  });
  if (!st) return st.error();
  return keys;
}

std::vector<std::pair<std::string, std::size_t>> RankBoard::sizes(const std::vector<std::string>&) {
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
