// Writes the server has not confirmed yet, in the order they were made, kept in a small file so
// they survive a restart of the app. Each entry belongs to the account it was made for: it is
// sent only under that account's session. Each change rewrites the file through a temporary
// and a rename, so a crash leaves the old or the new list.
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
    std::uint64_t id = 0;    // unique in this list
    std::string op;          // operation, e.g. "currency/add"
    std::string body;        // JSON text as first sent (with its idempotency key)
    std::string account;     // the account it was made for; "" until a login names it
    std::int64_t madeMs = 0;  // wall-clock time it was made
    bool maybeSent = false;  // some attempt may have reached the server
  };
  // Long outages do not fill it: user data and unsent coin changes are coalesced by the client.
  static constexpr std::size_t kMaxEntries = 2048;

  // "" keeps the list in memory only. An unreadable file is set aside as <path>.corrupt.
  explicit Outbox(std::string path);

  const std::deque<Entry>& entries() const { return entries_; }
  const Entry* find(std::uint64_t id) const;
  // The new entry's id; empty (and nothing kept) when the list is full.
  std::optional<std::uint64_t> add(std::string op, std::string body, std::string account, std::int64_t madeMs);
  // Replaces an entry's body (a newer value of the same write).
  void update(std::uint64_t id, std::string body);
  void markMaybeSent(std::uint64_t id);
  void remove(std::uint64_t id);
  // Entries made before any login name `account` as theirs.
  void adopt(const std::string& account);

  // The account of the last login on this device ("" before the first).
  const std::string& lastAccount() const { return lastAccount_; }
  void setLastAccount(const std::string& account);

 private:
  void load();
  void save() const;
  Entry* at(std::uint64_t id);

  std::string path_;
  std::deque<Entry> entries_;
  std::string lastAccount_;
  std::uint64_t nextId_ = 1;
};

}  // namespace backend
