// The versioned schema migrations shared by both SQL storages ({KEY} stands for the dialect's
// auto-numbered primary key type, {ARRIVAL_SEQUENCE} for its arrival numbers and
// {ROOM_FOR_UPDATES:table} for its setting that leaves room on the table's pages, each as
// SqlDialect gives it). A migration is never edited once released: add a new one.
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
