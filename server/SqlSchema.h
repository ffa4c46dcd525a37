// The versioned schema migrations shared by both SQL storages ({KEY} stands for the dialect's
// auto-numbered primary key type). A migration is never edited once released: add a new one.
#pragma once

#include <string>
#include <vector>

namespace srv {

struct Migration {
  int version;
  std::string sql;
};

const std::vector<Migration>& schemaMigrations();

}  // namespace srv
