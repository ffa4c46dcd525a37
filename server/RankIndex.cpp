/*
 * Holds each player's key twice: in a sorted tree that counts positions and in a hash map by row
 * id. The map finds the old key that must leave the tree on an update, so both must always change
 * together.
 */
#include "server/RankIndex.h"

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

namespace srv {

// A red-black tree whose nodes know their subtree sizes (libstdc++'s policy-based tree).
struct RankIndex::Tree {
  __gnu_pbds::tree<Key, __gnu_pbds::null_type, std::less<Key>, __gnu_pbds::rb_tree_tag,
                   __gnu_pbds::tree_order_statistics_node_update>
      t;
};

RankIndex::RankIndex() : tree_(std::make_unique<Tree>()) {}
// Defined here because unique_ptr needs the complete Tree to destroy it.
RankIndex::~RankIndex() = default;
RankIndex::RankIndex(RankIndex&&) noexcept = default;
RankIndex& RankIndex::operator=(RankIndex&&) noexcept = default;

void RankIndex::upsert(std::int64_t rowId, std::int64_t value, std::int64_t seq) {
  auto it = keys_.find(rowId);
  if (it != keys_.end()) {
    if (it->second.seq > seq) return;
    // The tree can find an entry only by its full old key, so this comes before the map is
    // overwritten.
    tree_->t.erase(it->second);
  }
  // Negating puts higher values first in ascending order: 50 becomes -50 and sorts before -30.
  Key key{-value, seq, rowId};
  tree_->t.insert(key);
  keys_[rowId] = key;
}

std::size_t RankIndex::size() const { return tree_->t.size(); }

std::optional<RankIndex::Key> RankIndex::keyOf(std::int64_t rowId) const {
  auto it = keys_.find(rowId);
  if (it == keys_.end()) return std::nullopt;
  return it->second;
}

std::optional<RankEntry> RankIndex::entryOf(std::int64_t rowId) const {
  auto key = keyOf(rowId);
  if (!key) return std::nullopt;
  // order_of_key counts the keys that sort before this one, which is the 0-based position.
  return RankEntry{rowId, -key->negValue, static_cast<std::int64_t>(tree_->t.order_of_key(*key))};
}

std::vector<RankEntry> RankIndex::range(std::int64_t start, std::int64_t count) const {
  std::vector<RankEntry> out;
  std::int64_t n = static_cast<std::int64_t>(size());
  if (start < 0) start = 0;
  if (count <= 0 || start >= n) return out;
  auto it = tree_->t.find_by_order(static_cast<std::size_t>(start));
  // Stops at the board's end: 10 entries, start 8 and count 5 give positions 8 and 9.
  for (std::int64_t pos = start; pos < n && pos < start + count; ++pos, ++it)
    out.push_back(RankEntry{it->rowId, -it->negValue, pos});
  return out;
}

}  // namespace srv
