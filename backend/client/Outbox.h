// Writes the server has not confirmed yet (currency changes and user-data writes), in the order
// they were made, kept in a small file so they survive a restart of the app. Each change
// rewrites the file through a temporary and a rename, so a crash leaves the old or the new list.
// Not thread-safe: its owner locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace backend {

class Outbox {
 public:
  struct Entry {
    std::uint64_t id = 0;  // unique in this list
    std::string op;        // operation, e.g. "currency/add"
    std::string body;      // JSON text as first sent (with its idempotency key)
  };
  static constexpr std::size_t kMaxEntries = 256;

  // "" keeps the list in memory only. An unreadable file is set aside as <path>.corrupt.
  explicit Outbox(std::string path);

  const std::deque<Entry>& entries() const { return entries_; }
  // The new entry's id; empty (and nothing kept) when the list is full.
  std::optional<std::uint64_t> add(std::string op, std::string body);
  void remove(std::uint64_t id);

 private:
  void load();
  void save() const;

  std::string path_;
  std::deque<Entry> entries_;
  std::uint64_t nextId_ = 1;
};

}  // namespace backend
