// `memory-backend admin --db URL COMMAND ...`: configures a title's data, news, statistics and
// currencies, and looks after players (list, show, leaderboards, bans, statistic resets),
// directly in storage. Returns the process exit code (0 ok, 1 failure, 2 usage).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "server/Storage.h"

namespace srv {

// `memory-backend admin --help` lists the commands.
int runAdmin(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The same commands against an open storage (tests and the embedded transport use it).
int runAdminCommand(Storage& storage, const std::vector<std::string>& command, std::ostream& out, std::ostream& err);

}  // namespace srv
