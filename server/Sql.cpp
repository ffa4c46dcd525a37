#include "server/Sql.h"

#include <cstdlib>

namespace srv {

std::int64_t SqlRow::i64(std::size_t i) const {
  const auto& c = cols.at(i);
  return c ? std::strtoll(c->c_str(), nullptr, 10) : 0;
}

std::string SqlRow::str(std::size_t i) const {
  const auto& c = cols.at(i);
  return c ? *c : std::string();
}

}  // namespace srv
