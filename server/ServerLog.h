// The server's log: one line per call to standard error, under a lock. Never pass tickets or
// custom identifiers here.
#pragma once

#include <string_view>

namespace srv {

void serverLog(std::string_view line);
// Off in tests and benchmarks that would otherwise flood the output.
void setServerLogEnabled(bool enabled);

}  // namespace srv
