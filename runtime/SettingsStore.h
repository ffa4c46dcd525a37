// SettingsStore: the persistent key-value store for small typed values (int, float, string).
//
// Reads see the values in memory: what was loaded at open plus every change since. set(),
// deleteKey() and deleteAll() stay pending until save(), which writes them in one SQLite
// transaction, so after a crash the file holds either the old or the new state, never a mix.
// A value read with another type than it was stored with reads as the default.
// Failures never stop the game. A file that cannot be used (corrupt, truncated, a directory in
// its place) is moved aside as "<path>.corrupt.<UTC time>", never deleted or overwritten, and a
// fresh store is made, with one error line. A store that cannot be opened at all or is
// read-only gives one error line and keeps working in memory (a read-only one with its values).
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;

namespace rt {

enum class SettingsStatus { Ok, InMemoryOnly, WriteFailed };

class SettingsStore {
 public:
  // An in-memory store: nothing is read or written (tests, or a run without a data directory).
  SettingsStore();
  // Opens (creating it if missing) the database file at `path`.
  explicit SettingsStore(std::string path);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // "settings.db" inside dataDir.
  static std::string defaultPath(const std::string& dataDir);

  int getInt(std::string_view key, int defaultValue = 0) const;
  float getFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string getString(std::string_view key, std::string_view defaultValue = {}) const;
  void setInt(std::string_view key, int value);
  void setFloat(std::string_view key, float value);
  void setString(std::string_view key, std::string_view value);
  bool hasKey(std::string_view key) const;
  void deleteKey(std::string_view key);
  void deleteAll();

  // Writes pending changes in one transaction. Ok when they are on disk (or nothing was
  // pending); InMemoryOnly when the store has no usable file; WriteFailed (logged) otherwise,
  // in which case the changes stay pending and a later save() tries again.
  SettingsStatus save();

  bool hasPendingChanges() const { return wipe_ || !pending_.empty(); }
  // False when the store works in memory only (no file, or it could not be used).
  bool persistent() const { return db_ != nullptr; }
  const std::string& path() const { return path_; }

 private:
  using Value = std::variant<std::int64_t, double, std::string>;

  enum class Opened { Ok, CannotOpen, Unusable };
  void open();
  // One attempt at path_; on failure the handle is closed and `why` says what SQLite found.
  Opened tryOpen(std::string& why);
  // Renames `path` (and a journal beside it) to a free "<path>.corrupt.<stamp>" name; the new
  // name, or empty when it could not be moved.
  static std::string moveAside(const std::string& path);
  bool load();
  void fail(const std::string& what);  // logs once, drops to memory only
  const Value* lookup(std::string_view key) const;
  void put(std::string_view key, std::optional<Value> value);

  std::string path_;
  sqlite3* db_ = nullptr;
  bool failed_ = false;  // one error line per store
  std::map<std::string, Value, std::less<>> values_;  // current view
  // Changes since the last save: a value to write, or nullopt to delete. With wipe_ set, the
  // save first empties the table.
  std::map<std::string, std::optional<Value>, std::less<>> pending_;
  bool wipe_ = false;
};

}  // namespace rt
