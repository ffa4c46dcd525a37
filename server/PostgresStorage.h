// Storage on a PostgreSQL server through libpq, for several service instances behind a load
// balancer: the instances share nothing but the database.
#pragma once

#include <string>

#include "server/SqlStorage.h"

namespace srv {

class PostgresStorage final : public SqlStorage {
 public:
  // `conninfo` is a libpq connection string (it may hold a password: never log it).
  explicit PostgresStorage(std::string conninfo, int maxConnections = 16, StorageTimeouts timeouts = {});
};

}  // namespace srv
