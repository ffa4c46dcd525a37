// The default storage: one SQLite file in WAL mode, a small pool of connections.
#pragma once

#include <memory>
#include <string>

#include "server/SqlStorage.h"

namespace srv {

class SqliteStorage final : public SqlStorage {
 public:
  explicit SqliteStorage(std::string path, int maxConnections = 4);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace srv
