/*
 * Ranks the players of one statistic with two structures kept in step: keys_ maps a row to its
 * current order key, and a balanced tree holds those same keys in order with subtree sizes. upsert
 * changes both; entryOf counts the keys before a player's key, and range walks the tree from a
 * position found through the sizes. A change can give a subtree a new root, so the tree's
 * recursive steps return it for the parent to store.
 */
#include "server/RankIndex.h"

#include <algorithm>

namespace srv {

// An AVL tree whose nodes know their subtree sizes, kept in one vector and linked by index so a
// million players stay compact and close together in memory. Erased slots are reused.
struct RankIndex::Tree {
  static constexpr std::int32_t kNone = -1;
  struct Node {
    Key key;
    std::int32_t left = kNone, right = kNone;
    std::int32_t size = 1;
    std::int32_t height = 1;
  };
  std::vector<Node> nodes;
  std::vector<std::int32_t> freeSlots;
  std::int32_t root = kNone;

  std::int32_t sizeOf(std::int32_t i) const { return i == kNone ? 0 : nodes[i].size; }
  std::int32_t heightOf(std::int32_t i) const { return i == kNone ? 0 : nodes[i].height; }

  void pull(std::int32_t i) {
    Node& n = nodes[i];
    n.size = 1 + sizeOf(n.left) + sizeOf(n.right);
    n.height = 1 + std::max(heightOf(n.left), heightOf(n.right));
  }

  std::int32_t rotateRight(std::int32_t i) {
    std::int32_t l = nodes[i].left;
    nodes[i].left = nodes[l].right;
    nodes[l].right = i;
    // The lowered node goes first, since its new parent's size and height are built from it.
    pull(i);
    pull(l);
    return l;
  }

  std::int32_t rotateLeft(std::int32_t i) {
    std::int32_t r = nodes[i].right;
    nodes[i].right = nodes[r].left;
    nodes[r].left = i;
    pull(i);
    pull(r);
    return r;
  }

  // Restores the height rule at `i` after one of its subtrees changed by one level.
  std::int32_t rebalance(std::int32_t i) {
    pull(i);
    std::int32_t l = nodes[i].left, r = nodes[i].right;
    std::int32_t lean = heightOf(l) - heightOf(r);
    if (lean > 1) {
      // A left child leaning right needs a rotation of its own first. Keys 3, 1, 2 inserted in
      // that order give lean 2 at 3; turning 1 left and then 3 right puts 2 on top.
      if (heightOf(nodes[l].left) < heightOf(nodes[l].right)) nodes[i].left = rotateLeft(l);
      return rotateRight(i);
    }
    if (lean < -1) {
      if (heightOf(nodes[r].right) < heightOf(nodes[r].left)) nodes[i].right = rotateRight(r);
      return rotateLeft(i);
    }
    return i;
  }

  std::int32_t allocate(const Key& key) {
    if (!freeSlots.empty()) {
      std::int32_t i = freeSlots.back();
      freeSlots.pop_back();
      nodes[i] = Node{key};
      return i;
    }
    nodes.push_back(Node{key});
    return static_cast<std::int32_t>(nodes.size() - 1);
  }

  // The node `fresh` is allocated before the descent, so no reference into `nodes` is held
  // across a reallocation.
  std::int32_t insert(std::int32_t i, std::int32_t fresh) {
    if (i == kNone) return fresh;
    if (nodes[fresh].key < nodes[i].key) {
      std::int32_t l = insert(nodes[i].left, fresh);
      nodes[i].left = l;
    } else {
      std::int32_t r = insert(nodes[i].right, fresh);
      nodes[i].right = r;
    }
    return rebalance(i);
  }

  // Unlinks the smallest node of the subtree at `i` into `min`; returns the subtree's new root.
  std::int32_t detachMin(std::int32_t i, std::int32_t& min) {
    if (nodes[i].left == kNone) {
      min = i;
      return nodes[i].right;
    }
    nodes[i].left = detachMin(nodes[i].left, min);
    return rebalance(i);
  }

  std::int32_t erase(std::int32_t i, const Key& key) {
    if (i == kNone) return kNone;
    if (key < nodes[i].key) {
      nodes[i].left = erase(nodes[i].left, key);
    } else if (nodes[i].key < key) {
      nodes[i].right = erase(nodes[i].right, key);
    } else {
      std::int32_t l = nodes[i].left, r = nodes[i].right;
      freeSlots.push_back(i);
      if (l == kNone) return r;
      if (r == kNone) return l;
      // With two children, the next key in order takes this place. detachMin must finish before
      // the successor gets its new links, since it still reads the old right child.
      std::int32_t successor = kNone;
      std::int32_t rest = detachMin(r, successor);
      nodes[successor].left = l;
      nodes[successor].right = rest;
      return rebalance(successor);
    }
    return rebalance(i);
  }

  void insert(const Key& key) { root = insert(root, allocate(key)); }
  void erase(const Key& key) { root = erase(root, key); }
  std::size_t size() const { return static_cast<std::size_t>(sizeOf(root)); }

  // Number of keys ordered before `key`.
  std::int64_t rankOf(const Key& key) const {
    std::int64_t rank = 0;
    for (std::int32_t i = root; i != kNone;) {
      const Node& n = nodes[i];
      if (key < n.key) {
        i = n.left;
      } else {
        // The left subtree comes before key, and so does this node unless it is the match. With
        // negValue -50, -30, -10 and -30 at the root, looking for -10 adds 1 and 1, goes right and
        // returns 2.
        rank += sizeOf(n.left);
        if (!(n.key < key)) return rank;
        rank += 1;
        i = n.right;
      }
    }
    return rank;
  }

  // Calls visit(key) for positions [start, start + count), in order. REQUIRES: start < size().
  template <class Visit>
  void visitFrom(std::int64_t start, std::int64_t count, Visit visit) const {
    // Ancestors still to come in order (those the descent left by their left side).
    std::vector<std::int32_t> pending;
    std::int64_t pos = start;
    for (std::int32_t i = root; i != kNone;) {
      std::int64_t leftSize = sizeOf(nodes[i].left);
      if (pos < leftSize) {
        pending.push_back(i);
        i = nodes[i].left;
      } else if (pos == leftSize) {
        pending.push_back(i);
        break;
      } else {
        // Skips the left subtree and this node: position 2 of three balanced keys becomes 0 in the
        // right subtree. This node is not made pending, as it lies before the start.
        pos -= leftSize + 1;
        i = nodes[i].right;
      }
    }
    for (; count > 0 && !pending.empty(); --count) {
      std::int32_t i = pending.back();
      pending.pop_back();
      visit(nodes[i].key);
      // The next key in order is the leftmost of the right subtree, or else the nearest pending
      // ancestor; pushing the left edge puts it on top.
      for (std::int32_t c = nodes[i].right; c != kNone; c = nodes[c].left) pending.push_back(c);
    }
  }
};

// Defined here with the destructor and moves, where Tree is complete, as unique_ptr needs for
// deletion. A moved-from index has no tree and may only be destroyed or assigned to.
RankIndex::RankIndex() : tree_(std::make_unique<Tree>()) {}
RankIndex::~RankIndex() = default;
RankIndex::RankIndex(RankIndex&&) noexcept = default;
RankIndex& RankIndex::operator=(RankIndex&&) noexcept = default;

void RankIndex::upsert(std::int64_t rowId, std::int64_t value, std::int64_t seq) {
  auto it = keys_.find(rowId);
  if (it != keys_.end()) {
    if (it->second.seq > seq) return;
    // The tree finds a node only by its full key, so the old key must go before keys_ is
    // overwritten, or the player would be ranked twice.
    tree_->erase(it->second);
  }
  // Negating the value makes ascending order rank higher values first: 50 becomes -50, before -30.
  // Equal values fall to seq, then rowId.
  Key key{-value, seq, rowId};
  tree_->insert(key);
  keys_[rowId] = key;
}

std::size_t RankIndex::size() const { return tree_->size(); }

std::optional<RankIndex::Key> RankIndex::keyOf(std::int64_t rowId) const {
  auto it = keys_.find(rowId);
  if (it == keys_.end()) return std::nullopt;
  return it->second;
}

std::optional<RankEntry> RankIndex::entryOf(std::int64_t rowId) const {
  auto key = keyOf(rowId);
  if (!key) return std::nullopt;
  return RankEntry{rowId, -key->negValue, tree_->rankOf(*key)};
}

std::vector<RankEntry> RankIndex::range(std::int64_t start, std::int64_t count) const {
  std::vector<RankEntry> out;
  std::int64_t n = static_cast<std::int64_t>(size());
  // A negative start moves to 0 without shortening count: start -2 with count 5 gives places 0 to
  // 4.
  if (start < 0) start = 0;
  if (count <= 0 || start >= n) return out;
  out.reserve(static_cast<std::size_t>(std::min(count, n - start)));
  std::int64_t pos = start;
  tree_->visitFrom(start, count, [&](const Key& k) { out.push_back(RankEntry{k.rowId, -k.negValue, pos++}); });
  return out;
}

}  // namespace srv
