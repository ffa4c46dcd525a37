// One table, settings(key TEXT PRIMARY KEY, value), the value column without a declared type so
// that SQLite keeps each value's own storage class (INTEGER, REAL, TEXT): that class is the
// type a read must match. A file that cannot be used (corrupt, truncated, a directory in its
// place) is renamed to "<path>.corrupt.<UTC time>" and a fresh store is made in its place. The default rollback journal with full sync makes save() atomic and
// works in any directory SQLite can write to. Every statement is prepared; keys and values are
// bound, never spliced into SQL.
#include "runtime/SettingsStore.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "runtime/Log.h"

namespace rt {
namespace {

// Owns one prepared statement.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return stmt_; }
  explicit operator bool() const { return stmt_ != nullptr; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

bool exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string lastError(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

}  // namespace

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) { open(); }

SettingsStore::~SettingsStore() {
  if (db_) sqlite3_close(db_);
}

std::string SettingsStore::defaultPath(const std::string& dataDir) {
  return (std::filesystem::path(dataDir) / "settings.db").string();
}

void SettingsStore::fail(const std::string& what) {
  if (!failed_) Log::error("SettingsStore: " + what);
  failed_ = true;
}

void SettingsStore::open() {
  if (path_.empty()) return;
  std::error_code ec;
  auto parent = std::filesystem::path(path_).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);

  std::string why;
  switch (tryOpen(why)) {
    case Opened::Ok: return;
    case Opened::Unusable: break;
    case Opened::CannotOpen:
      if (std::filesystem::exists(std::filesystem::symlink_status(path_, ec))) break;  // a directory, say
      fail("cannot open " + path_ + " (" + why + "); settings are kept in memory for this run");
      return;
  }
  // A store that cannot be read would otherwise keep the game in memory for ever and greet
  // the player as new at every start: keep the file for a look later, and begin afresh.
  const std::string aside = moveAside(path_);
  if (aside.empty()) {
    fail(path_ + " could not be read (" + why + ") nor moved aside; it is left untouched and settings are kept in memory for this run");
    return;
  }
  Log::error("SettingsStore: " + path_ + " could not be read (" + why + "); moved it to " + aside +
             " and started a fresh store");
  if (tryOpen(why) != Opened::Ok)
    fail("cannot create a fresh " + path_ + " (" + why + "); settings are kept in memory for this run");
}

SettingsStore::Opened SettingsStore::tryOpen(std::string& why) {
  auto close = [this, &why](Opened result) {
    why = lastError(db_);
    values_.clear();
    sqlite3_close(db_);
    db_ = nullptr;
    return result;
  };
  if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    return close(Opened::CannotOpen);
  sqlite3_busy_timeout(db_, 200);
  bool readOnly = sqlite3_db_readonly(db_, "main") == 1;
  if (!readOnly && !exec(db_, "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value)")) {
    const int code = sqlite3_errcode(db_);
    if (code == SQLITE_READONLY) readOnly = true;
    else if (code == SQLITE_CANTOPEN || code == SQLITE_IOERR) return close(Opened::CannotOpen);
    else return close(Opened::Unusable);
  }
  if (!load()) return close(Opened::Unusable);
  if (readOnly) {
    // Readable, so not corrupt: nothing is moved, the values serve this run.
    fail(path_ + " is read-only; saved settings were read, changes are kept in memory for this run");
    sqlite3_close(db_);
    db_ = nullptr;
  }
  return Opened::Ok;
}

std::string SettingsStore::moveAside(const std::string& path) {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&t, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  std::error_code ec;
  for (int n = 0; n < 100; ++n) {
    std::string target = path + ".corrupt." + stamp + (n ? "-" + std::to_string(n) : "");
    if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) continue;
    std::filesystem::rename(path, target, ec);
    if (ec) return {};
    // A journal left beside it belongs to the old file; a fresh one must not replay it.
    const std::string journal = path + "-journal";
    if (std::filesystem::exists(std::filesystem::symlink_status(journal, ec)))
      std::filesystem::rename(journal, target + "-journal", ec);
    return target;
  }
  return {};
}

bool SettingsStore::load() {
  Statement exists(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'settings'");
  if (!exists) return false;
  int rc = sqlite3_step(exists.get());
  if (rc == SQLITE_DONE) return true;  // read-only file without our table: nothing saved yet
  if (rc != SQLITE_ROW) return false;

  Statement select(db_, "SELECT key, value FROM settings");
  if (!select) return false;
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
    if (!keyText) continue;
    std::string key(keyText, sqlite3_column_bytes(select.get(), 0));
    switch (sqlite3_column_type(select.get(), 1)) {
      case SQLITE_INTEGER: values_[key] = sqlite3_column_int64(select.get(), 1); break;
      case SQLITE_FLOAT: values_[key] = sqlite3_column_double(select.get(), 1); break;
      case SQLITE_TEXT: {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 1));
        values_[key] = std::string(text, sqlite3_column_bytes(select.get(), 1));
        break;
      }
      default: break;  // not written by us: ignore
    }
  }
  return rc == SQLITE_DONE;
}

const SettingsStore::Value* SettingsStore::lookup(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

void SettingsStore::put(std::string_view key, std::optional<Value> value) {
  if (value) {
    values_.insert_or_assign(std::string(key), *value);
  } else if (auto it = values_.find(key); it != values_.end()) {
    values_.erase(it);
  }
  pending_.insert_or_assign(std::string(key), std::move(value));
}

int SettingsStore::getInt(std::string_view key, int defaultValue) const {
  const Value* v = lookup(key);
  auto* i = v ? std::get_if<std::int64_t>(v) : nullptr;
  return i ? static_cast<int>(*i) : defaultValue;
}

float SettingsStore::getFloat(std::string_view key, float defaultValue) const {
  const Value* v = lookup(key);
  auto* d = v ? std::get_if<double>(v) : nullptr;
  return d ? static_cast<float>(*d) : defaultValue;
}

std::string SettingsStore::getString(std::string_view key, std::string_view defaultValue) const {
  const Value* v = lookup(key);
  auto* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : std::string(defaultValue);
}

void SettingsStore::setInt(std::string_view key, int value) { put(key, Value(std::int64_t{value})); }
void SettingsStore::setFloat(std::string_view key, float value) {
  put(key, Value(static_cast<double>(value)));
}
void SettingsStore::setString(std::string_view key, std::string_view value) {
  put(key, Value(std::string(value)));
}
bool SettingsStore::hasKey(std::string_view key) const { return lookup(key) != nullptr; }
void SettingsStore::deleteKey(std::string_view key) { put(key, std::nullopt); }

void SettingsStore::deleteAll() {
  values_.clear();
  pending_.clear();
  wipe_ = true;
}

SettingsStatus SettingsStore::save() {
  if (!db_) {
    // Nowhere to write: the in-memory values are the state; stop tracking changes.
    pending_.clear();
    wipe_ = false;
    return SettingsStatus::InMemoryOnly;
  }
  if (!hasPendingChanges()) return SettingsStatus::Ok;

  auto write = [&]() -> bool {
    if (!exec(db_, "BEGIN IMMEDIATE")) return false;
    if (wipe_ && !exec(db_, "DELETE FROM settings")) return false;
    Statement upsert(db_, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)");
    Statement remove(db_, "DELETE FROM settings WHERE key = ?1");
    if (!upsert || !remove) return false;
    for (const auto& [key, value] : pending_) {
      sqlite3_stmt* s = value ? upsert.get() : remove.get();
      sqlite3_reset(s);
      sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      if (value) {
        if (auto* i = std::get_if<std::int64_t>(&*value)) sqlite3_bind_int64(s, 2, *i);
        else if (auto* d = std::get_if<double>(&*value)) sqlite3_bind_double(s, 2, *d);
        else {
          const auto& text = std::get<std::string>(*value);
          sqlite3_bind_text(s, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
      }
      if (sqlite3_step(s) != SQLITE_DONE) return false;
    }
    return exec(db_, "COMMIT");
  };

  if (!write()) {
    std::string why = lastError(db_);
    if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
    fail("could not save settings to " + path_ + " (" + why +
         "); the saved settings are unchanged and changes are kept in memory");
    return SettingsStatus::WriteFailed;
  }
  pending_.clear();
  wipe_ = false;
  return SettingsStatus::Ok;
}

}  // namespace rt
