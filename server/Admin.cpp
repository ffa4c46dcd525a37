#include "server/Admin.h"

#include <chrono>
#include <limits>
#include <ostream>

#include <nlohmann/json.hpp>

#include "server/StorageUrl.h"
#include "server/Validation.h"

namespace srv {
namespace {

const char* kUsage =
    "usage: memory-backend admin --db sqlite:PATH|postgres:CONNINFO [--ranks redis://HOST:PORT[/DB]] COMMAND\n"
    "  set-title-data KEY VALUE\n"
    "  add-news TITLE BODY\n"
    "  set-statistic NAME last|max|min|sum\n"
    "  set-currency CODE STARTING_BALANCE\n"
    "  show\n"
    "  rebuild-ranks   (with --ranks: fills the shared rank store again from storage)\n";

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int fail(std::ostream& err, const Error& e) {
  err << "error: " << e.message << "\n";
  return 1;
}

}  // namespace

int runAdminCommand(Storage& storage, const std::vector<std::string>& cmd, std::ostream& out, std::ostream& err) {
  auto usage = [&] {
    err << kUsage;
    return 2;
  };
  if (cmd.empty()) return usage();
  const std::string& c = cmd[0];
  if (c == "set-title-data" && cmd.size() == 3) {
    if (Status st = checkText(cmd[1], "key", 1, 64, TextRule::NoControl); !st) return fail(err, st.error());
    if (Status st = storage.putTitleData(cmd[1], cmd[2]); !st) return fail(err, st.error());
    out << "title data " << cmd[1] << " set\n";
    return 0;
  }
  if (c == "add-news" && cmd.size() == 3) {
    auto id = storage.addNews(cmd[1], cmd[2], nowMs());
    if (!id) return fail(err, id.error());
    out << "news " << *id << " added\n";
    return 0;
  }
  if (c == "set-statistic" && cmd.size() == 3) {
    auto agg = aggregationFromName(cmd[2]);
    if (!agg) return usage();
    if (Status st = checkText(cmd[1], "statistic", 1, 64, TextRule::NoControl); !st) return fail(err, st.error());
    if (Status st = storage.putStatisticDef({cmd[1], *agg}); !st) return fail(err, st.error());
    out << "statistic " << cmd[1] << " aggregates by " << cmd[2] << "\n";
    return 0;
  }
  if (c == "set-currency" && cmd.size() == 3) {
    if (Status st = checkText(cmd[1], "currency", 1, 16, TextRule::Token); !st) return fail(err, st.error());
    char* end = nullptr;
    long long start = std::strtoll(cmd[2].c_str(), &end, 10);
    if (cmd[2].empty() || *end != '\0' || start < 0 || start > std::numeric_limits<std::int32_t>::max()) {
      err << "error: the starting balance must be an integer from 0 to 2147483647\n";
      return 1;
    }
    if (Status st = storage.putCurrencyDef({cmd[1], start}); !st) return fail(err, st.error());
    out << "currency " << cmd[1] << " starts at " << start << "\n";
    return 0;
  }
  if (c == "show" && cmd.size() == 1) {
    auto stats = storage.statisticDefs();
    auto currencies = storage.currencyDefs();
    auto data = storage.titleData({});
    if (!stats) return fail(err, stats.error());
    if (!currencies) return fail(err, currencies.error());
    if (!data) return fail(err, data.error());
    nlohmann::json j{{"statistics", nlohmann::json::object()}, {"currencies", nlohmann::json::object()}, {"titleData", *data}};
    for (auto& s : *stats) j["statistics"][s.name] = std::string(aggregationName(s.aggregation));
    for (auto& cur : *currencies) j["currencies"][cur.code] = cur.startingBalance;
    out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return 0;
  }
  return usage();
}

int runAdmin(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string db, ranksUrl;
  std::vector<std::string> command;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--db" && i + 1 < args.size()) db = args[++i];
    else if (args[i] == "--ranks" && i + 1 < args.size()) ranksUrl = args[++i];
    else command.push_back(args[i]);
  }
  if (db.empty()) {
    err << kUsage;
    return 2;
  }
  auto storage = openStorage(db);
  if (!storage) return fail(err, storage.error());
  if (command.size() == 1 && command[0] == "rebuild-ranks") {
    if (ranksUrl.empty()) {
      err << "error: rebuild-ranks needs --ranks (the in-process index is rebuilt at every start)\n";
      return 2;
    }
    auto ranks = openRanks(ranksUrl, *storage.value(), 0);
    if (!ranks) return fail(err, ranks.error());
    if (Status st = ranks.value()->rebuild(); !st) return fail(err, st.error());
    out << "ranks rebuilt from storage\n";
    return 0;
  }
  return runAdminCommand(*storage.value(), command, out, err);
}

}  // namespace srv
