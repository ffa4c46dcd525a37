// Opens the storage a --db argument names: "sqlite:PATH" (or a bare path) or "postgres:CONNINFO".
#pragma once

#include <memory>
#include <string>

#include "server/SqlStorage.h"

namespace srv {

// Opens and migrates the storage; on failure the error says why (without the connection string).
Result<std::unique_ptr<SqlStorage>> openStorage(const std::string& url);

}  // namespace srv
