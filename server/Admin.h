// `memory-backend admin --db URL COMMAND ...`: configures a title's data, news, statistics and
// currencies directly in storage. Returns the process exit code (0 ok, 1 failure, 2 usage).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "server/Storage.h"

namespace srv {

// Commands (after "--db URL"):
//   set-title-data KEY VALUE | add-news TITLE BODY | set-statistic NAME last|max|min|sum
//   set-currency CODE STARTING_BALANCE | show
int runAdmin(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The same commands against an open storage (tests and the embedded transport use it).
int runAdminCommand(Storage& storage, const std::vector<std::string>& command, std::ostream& out, std::ostream& err);

}  // namespace srv
