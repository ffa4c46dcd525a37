/*
 * Runs the operator's commands straight against storage, reporting results on one stream and
 * errors on another. runAdmin takes --db and --ranks out of the arguments, opens storage and
 * passes the remaining words to runAdminCommand, which handles the title's settings itself and
 * hands player and game commands to Commands. Most player commands first turn the public account
 * id into a storage row id, and every later storage call uses that row id. After a successful
 * reset or deletion with --ranks given, runAdmin also rebuilds the shared ranks, so storage must
 * be changed before the ranks are.
 */
#include "server/Admin.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>
#include <ostream>

#include <nlohmann/json.hpp>

#include "server/Api.h"
#include "server/GameReplay.h"
#include "server/StorageUrl.h"
#include "server/Validation.h"

namespace srv {
namespace {

// Printed to the normal output with exit code 0 when help is asked for, and to the error stream
// with exit code 2 when a command doesn't fit. The text is not tied to the dispatch in
// runAdminCommand, so a new command, or a changed limit or default, has to be written here as
// well.
const char* kUsage =
    "usage: memory-backend admin --db sqlite:PATH|postgres:CONNINFO [--ranks redis://HOST:PORT[/DB]] COMMAND\n"
    "\n"
    "title configuration:\n"
    "  show\n"
    "      Print the statistics, currencies, title data and news as JSON (the --title-config format).\n"
    "  set-statistic NAME last|max|min|sum\n"
    "      Define a statistic and how submitted values combine.\n"
    "  set-currency CODE STARTING_BALANCE\n"
    "      Define a currency and the balance a new player starts with.\n"
    "  set-title-data KEY VALUE\n"
    "      Set one title data entry.\n"
    "  add-news TITLE BODY\n"
    "      Publish a news item.\n"
    "\n"
    "players:\n"
    "  list-players [--by last-login|name] [--page N] [--page-size N]\n"
    "      List players, most recent login first (or by display name), 20 to a page.\n"
    "  show-player ACCOUNT_ID\n"
    "      Print a player's profile, statistics, currencies and user data keys as JSON.\n"
    "  export-player ACCOUNT_ID\n"
    "      Print everything stored about a player as JSON (what the game's \"My data\" gives).\n"
    "  delete-player ACCOUNT_ID\n"
    "      Delete the player and everything stored about them, at once; print what was removed\n"
    "      (with --ranks, the shared ranks follow).\n"
    "  leaderboard STATISTIC [--top N | --around ACCOUNT_ID [--size N]]\n"
    "      Print the top N places (default 10) or the N places around a player.\n"
    "  ban ACCOUNT_ID\n"
    "      Refuse the player's logins and end their sessions.\n"
    "  unban ACCOUNT_ID\n"
    "      Let the player log in again.\n"
    "  reset-statistic STATISTIC ACCOUNT_ID|--all\n"
    "      Set one player's value, or everyone's, back to 0 (with --ranks, the shared ranks follow).\n"
    "  grant-coins ACCOUNT_ID CURRENCY AMOUNT\n"
    "      Add coins to a player's balance (a negative AMOUNT takes them away; never below 0).\n"
    "\n"
    "verified games:\n"
    "  games ACCOUNT_ID [--limit N]\n"
    "      List the games handed out to a player (newest first) and the submissions refused.\n"
    "  replay GAME_ID\n"
    "      Replay a submitted game: its deal, every tap and what the replay gives.\n"
    "\n"
    "  rebuild-ranks\n"
    "      With --ranks: fill the shared rank store again from storage.\n"
    "\n"
    "  --help\n"
    "      Print this help.\n";

// Wall-clock milliseconds since the Unix epoch. The value is stored and later shown through
// isoTime, so it needs the system clock; a steady clock counts from an arbitrary start and could
// not be turned into a date.
std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// UTC to the minute, 17 characters for a four-digit year, which fits the 18-wide table columns.
// Zero and negative times give "-", which is how a game with usedMs 0 shows as not submitted. For
// example, 90'000 ms becomes 90 s and prints as 1970-01-01T00:01Z.
std::string isoTime(std::int64_t ms) {
  if (ms <= 0) return "-";
  std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                tm.tm_min);
  return buf;
}

// Indents by two spaces and leaves non-ASCII text as it is. The replace handler turns invalid
// UTF-8 into the replacement character; with the library's default handler, one bad byte in a
// stored name or title would throw instead of printing.
std::string dump(const Json& j) { return j.dump(2, ' ', false, Json::error_handler_t::replace); }

int fail(std::ostream& err, const Error& e) {
  err << "error: " << e.message << "\n";
  return 1;
}

int failText(std::ostream& err, const std::string& message) {
  err << "error: " << message << "\n";
  return 1;
}

// Accepts a decimal integer only if the whole text is used up and lies in lo..hi, so "12x" and ""
// are refused. Numbers too large for strtoll are clamped to the limits of long long and so fall
// outside the narrower ranges the callers give. out is written even when the result is false, so
// callers must not use it then.
bool parseCount(const std::string& text, long long lo, long long hi, long long& out) {
  char* end = nullptr;
  out = std::strtoll(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0' && out >= lo && out <= hi;
}

// "--name VALUE" pairs after the positional arguments; false on anything else.
bool namedArgs(const std::vector<std::string>& cmd, std::size_t from, std::map<std::string, std::string>& out) {
  // Steps by two, so a name without a value fails: with "--top 5 --size", the step that reaches
  // --size finds nothing after it. Names are not checked here; each command refuses those it
  // doesn't know. A name given twice keeps its last value, and a value may itself begin with "--".
  for (std::size_t i = from; i < cmd.size(); i += 2) {
    if (cmd[i].rfind("--", 0) != 0 || i + 1 >= cmd.size()) return false;
    out[cmd[i]] = cmd[i + 1];
  }
  return true;
}

// Holds references only, so the storage and both streams must outlive it; runAdminCommand creates
// one for each call. Its int methods return the process exit code.
class Commands {
 public:
  Commands(Storage& storage, std::ostream& out, std::ostream& err) : storage_(storage), out_(out), err_(err) {}

  int usage() {
    err_ << kUsage;
    return 2;
  }

  // Keeps three outcomes apart: a storage failure passes on its own error, an id nobody has
  // becomes AccountNotFound, and otherwise the row is returned. The first dereference opens the
  // result, the second the optional inside it.
  Result<AccountRow> account(const std::string& accountId) {
    auto a = storage_.accountByPublicId(accountId);
    if (!a) return a.error();
    if (!*a) return Error::of(ErrorCode::AccountNotFound, "no player has the account id " + accountId);
    return **a;
  }

  int show() {
    auto stats = storage_.statisticDefs();
    auto currencies = storage_.currencyDefs();
    auto data = storage_.titleData({});
    // The limit is the largest int, so the configuration's news is not cut to a page.
    auto news = storage_.latestNews(std::numeric_limits<int>::max());
    // All four reads are checked before anything is printed, so a failure leaves no half-written
    // JSON on the output for a script to pick up.
    if (!stats) return fail(err_, stats.error());
    if (!currencies) return fail(err_, currencies.error());
    if (!data) return fail(err_, data.error());
    if (!news) return fail(err_, news.error());
    Json j{{"statistics", Json::object()}, {"currencies", Json::object()}, {"titleData", *data}, {"news", Json::array()}};
    for (auto& s : *stats) j["statistics"][s.name] = std::string(aggregationName(s.aggregation));
    for (auto& c : *currencies) j["currencies"][c.code] = c.startingBalance;
    // Walks the list backwards, so the news come out in the reverse of the order latestNews gives
    // them.
    for (auto it = news->rbegin(); it != news->rend(); ++it) j["news"].push_back({{"title", it->title}, {"body", it->body}});
    out_ << dump(j) << "\n";
    return 0;
  }

  int listPlayers(const std::vector<std::string>& cmd) {
    std::map<std::string, std::string> named;
    if (!namedArgs(cmd, 1, named)) return usage();
    long long page = 1, size = 20;
    AccountOrder order = AccountOrder::LastLogin;
    // Each option must match both its name and its range; an unknown name, a bad order or a number
    // out of range all end in the usage text. Options left out keep the defaults set above.
    for (auto& [name, value] : named) {
      if (name == "--by" && (value == "last-login" || value == "name")) order = value == "name" ? AccountOrder::Name : AccountOrder::LastLogin;
      else if (name == "--page" && parseCount(value, 1, 1'000'000'000, page)) continue;
      else if (name == "--page-size" && parseCount(value, 1, 1000, size)) continue;
      else return usage();
    }
    auto total = storage_.accountCount();
    if (!total) return fail(err_, total.error());
    // Pages count from 1 and storage takes a row offset: page 3 at 20 to a page skips 40 rows. The
    // limits on page and size keep the product below about 10^12, well within 64 bits.
    auto rows = storage_.listAccounts(order, (page - 1) * size, static_cast<int>(size));
    if (!rows) return fail(err_, rows.error());
    // Rounds up, so 41 players at 20 to a page give (41 + 19) / 20 = 3 pages. With no players the
    // division gives 0, and max turns that into "page 1 of 1". A page past the last is not an
    // error; it prints the header without rows.
    long long pages = std::max<long long>(1, (*total + size - 1) / size);
    out_ << "page " << page << " of " << pages << " (" << *total << " players)\n";
    out_ << "ACCOUNT_ID        LAST_LOGIN         CREATED            BANNED  NAME\n";
    for (const auto& a : *rows) {
      char line[128];
      // Only the fixed columns go through the buffer, where snprintf cuts off what doesn't fit.
      // The display name is streamed after it and so is printed in full, whatever its length.
      std::snprintf(line, sizeof line, "%-17s %-18s %-18s %-7s ", a.accountId.c_str(), isoTime(a.lastLoginMs).c_str(),
                    isoTime(a.createdMs).c_str(), a.banned ? "yes" : "no");
      out_ << line << a.displayName << "\n";
    }
    return 0;
  }

  int showPlayer(const std::string& accountId) {
    auto a = account(accountId);
    if (!a) return fail(err_, a.error());
    auto stats = storage_.statistics(a->rowId, {});
    auto balances = storage_.balances(a->rowId);
    auto data = storage_.userData(a->rowId, {}, false);
    if (!stats) return fail(err_, stats.error());
    if (!balances) return fail(err_, balances.error());
    if (!data) return fail(err_, data.error());
    Json j{{"profile",
            {{"accountId", a->accountId},
             {"displayName", a->displayName},
             {"avatarUrl", a->avatarUrl},
             {"created", isoTime(a->createdMs)},
             {"lastLogin", isoTime(a->lastLoginMs)},
             {"banned", a->banned}}},
           {"statistics", Json::object()},
           {"currencies", *balances},
           {"userDataKeys", Json::array()}};
    for (auto& s : *stats) j["statistics"][s.name] = s.value;
    // Only the keys are listed, with public ones marked; the values stay out of this output.
    // export-player is the command that prints the stored records.
    for (auto& [key, row] : *data) j["userDataKeys"].push_back(key + (row.isPublic ? " (public)" : ""));
    out_ << dump(j) << "\n";
    return 0;
  }

  int exportPlayer(const std::string& accountId) {
    auto a = account(accountId);
    if (!a) return fail(err_, a.error());
    auto records = storage_.playerRecords(a->rowId);
    if (!records) return fail(err_, records.error());
    // Stamped with the time of the export, so that copies taken at different times can be told
    // apart.
    out_ << dump(Json{{"accountId", a->accountId}, {"exportedMs", nowMs()}, {"records", playerRecordsJson(*records)}})
         << "\n";
    return 0;
  }

  int deletePlayer(const std::string& accountId) {
    auto a = account(accountId);
    if (!a) return fail(err_, a.error());
    auto removed = storage_.deletePlayer(a->rowId);
    if (!removed) return fail(err_, removed.error());
    Json counts = Json::object();
    // The deletion hands back the rows it removed, but only their number per table is printed, so
    // the player's data does not end up in the terminal or a log.
    for (const auto& t : removed->tables) counts[t.table] = t.rows.size();
    out_ << dump(Json{{"accountId", a->accountId}, {"removed", counts}}) << "\n";
    return 0;
  }

  int leaderboard(const std::vector<std::string>& cmd) {
    if (cmd.size() < 2) return usage();
    std::map<std::string, std::string> named;
    if (!namedArgs(cmd, 2, named)) return usage();
    const std::string& statistic = cmd[1];
    long long count = 10;
    std::int64_t offset = 0;
    // --top and --size both set count, and --around is the only other name let through. A number
    // out of range fails the first test and then, not being --around, ends in the usage text.
    for (auto& [name, value] : named) {
      if ((name == "--top" || name == "--size") && parseCount(value, 1, 1000, count)) continue;
      if (name != "--around") return usage();
    }
    if (named.count("--around")) {
      if (named.count("--top")) return usage();
      auto a = account(named["--around"]);
      if (!a) return fail(err_, a.error());
      auto position = storage_.boardPosition(statistic, a->rowId);
      if (!position) return fail(err_, position.error());
      if (!*position) return failText(err_, named["--around"] + " has no " + statistic + " value");
      // Positions start at 0, and the window is placed so that the player is near its middle. With
      // 10 places, position 20 gives offset 15 and so ranks 16 to 25, the player being rank 21.
      // Position 3 would give -2, which is raised to 0, so the window starts at the top of the
      // board.
      offset = std::max<std::int64_t>(0, **position - count / 2);
    }
    auto rows = storage_.boardRows(statistic, offset, static_cast<int>(count));
    if (!rows) return fail(err_, rows.error());
    std::vector<std::int64_t> ids;
    for (auto& r : *rows) ids.push_back(r.rowId);
    auto accounts = storage_.accountsByRowIds(ids);
    if (!accounts) return fail(err_, accounts.error());
    out_ << "RANK  VALUE       ACCOUNT_ID        NAME\n";
    for (const auto& r : *rows) {
      // Matched by row id, so neither the order of the accounts nor a gap among them can put a
      // name on the wrong rank. A place whose account is not found keeps its rank and value and
      // shows "?" as its id.
      auto a = std::find_if(accounts->begin(), accounts->end(), [&](auto& x) { return x.rowId == r.rowId; });
      char line[96];
      std::snprintf(line, sizeof line, "%-5lld %-11lld %-17s ", static_cast<long long>(r.position + 1),
                    static_cast<long long>(r.value), a == accounts->end() ? "?" : a->accountId.c_str());
      out_ << line << (a == accounts->end() ? "" : a->displayName) << "\n";
    }
    if (rows->empty()) out_ << "(nobody has a " << statistic << " value)\n";
    return 0;
  }

  int grantCoins(const std::string& accountId, const std::string& code, const std::string& amountText) {
    long long amount = 0;
    // The range is the same on both sides of zero, so the lowest 32-bit value, -2147483648, is
    // refused. The amount is checked before storage is asked anything.
    if (!parseCount(amountText, -std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(),
                    amount))
      return failText(err_, "AMOUNT must be an integer from -2147483647 to 2147483647");
    auto a = account(accountId);
    if (!a) return fail(err_, a.error());
    auto defs = storage_.currencyDefs();
    if (!defs) return fail(err_, defs.error());
    auto def = std::find_if(defs->begin(), defs->end(), [&](const CurrencyDef& d) { return d.code == code; });
    if (def == defs->end()) return failText(err_, "no currency is called " + code);
    // The storage call makes the change and reports the outcome, rather than this code reading a
    // balance and writing a new one. Anything but Applied is reported as a failure, with the
    // balance the call returned; taking 50 from a balance of 30 is such a case.
    auto changed = storage_.changeCurrency(a->rowId, *def, amount, {}, nowMs());
    if (!changed) return fail(err_, changed.error());
    if (changed->outcome != CurrencyChange::Applied)
      return failText(err_, "the balance of " + code + " is " + std::to_string(changed->balance) +
                                "; the change would take it out of 0..2147483647");
    out_ << accountId << " has " << changed->balance << " " << code << "\n";
    return 0;
  }

  int games(const std::vector<std::string>& cmd) {
    if (cmd.size() < 2) return usage();
    std::map<std::string, std::string> named;
    if (!namedArgs(cmd, 2, named)) return usage();
    long long limit = 50;
    for (auto& [name, value] : named)
      if (name != "--limit" || !parseCount(value, 1, 10000, limit)) return usage();
    auto a = account(cmd[1]);
    if (!a) return fail(err_, a.error());
    auto rows = storage_.gamesOf(a->rowId, static_cast<int>(limit));
    if (!rows) return fail(err_, rows.error());
    // The one limit applies to each list on its own: --limit 50 can print up to 50 games and 50
    // refusals.
    auto refused = storage_.gameRefusals(a->rowId, static_cast<int>(limit));
    if (!refused) return fail(err_, refused.error());
    out_ << "GAME_ID                          BOARD   DAILY       ISSUED             SUBMITTED          SCORE  NOTE\n";
    for (const auto& g : *rows) {
      char line[160];
      // The strings made by isoTime and to_string are temporaries that live until the end of this
      // call, so their c_str() pointers may be passed here but not kept. A game not yet submitted
      // shows "-" for its time and its score, since a 0 there would read as a real result.
      std::snprintf(line, sizeof line, "%-32s %-7s %-11s %-18s %-18s %-6s %s", g.gameId.c_str(), g.board.c_str(),
                    g.daily.empty() ? "-" : g.daily.c_str(), isoTime(g.issuedMs).c_str(), isoTime(g.usedMs).c_str(),
                    g.usedMs ? std::to_string(g.score).c_str() : "-",
                    g.practice ? "practice" : g.batch ? "offline batch" : "");
      out_ << line << "\n";
    }
    if (rows->empty()) out_ << "(no games handed out)\n";
    out_ << "\nrefused submissions: " << refused->size() << "\n";
    for (const auto& f : *refused)
      out_ << isoTime(f.createdMs) << "  " << (f.gameId.empty() ? "-" : f.gameId) << "  " << f.reason << "  "
           << f.detail << "\n";
    return 0;
  }

  int replay(const std::string& gameId) {
    auto g = storage_.game(gameId);
    if (!g) return fail(err_, g.error());
    if (!*g) return failText(err_, "no game has the id " + gameId);
    // usedMs stays 0 until a game is submitted, and before that there are no taps to replay, so
    // this gets its own message instead of an empty report.
    if ((*g)->usedMs == 0) return failText(err_, "game " + gameId + " has not been submitted");
    out_ << replayReport(**g);
    return 0;
  }

  int ban(const std::string& accountId, bool banned) {
    auto a = account(accountId);
    if (!a) return fail(err_, a.error());
    // Both directions go through the same call, with the current time; the success line is printed
    // only after storage has accepted the change.
    if (Status st = storage_.setBanned(a->rowId, banned, nowMs()); !st) return fail(err_, st.error());
    out_ << accountId << (banned ? " is banned; its sessions are ended\n" : " may log in again (with a new login)\n");
    return 0;
  }

  int resetStatistic(const std::string& statistic, const std::string& who) {
    // Written as an ordinary update to 0, so that running servers see it in their rank boards.
    StatisticDef def{statistic, Aggregation::Last};
    std::vector<std::int64_t> players;
    if (who == "--all") {
      auto all = storage_.playersWithStatistic(statistic);
      if (!all) return fail(err_, all.error());
      players = std::move(*all);
    } else {
      auto a = account(who);
      if (!a) return fail(err_, a.error());
      players.push_back(a->rowId);
    }
    // The definition above uses Last whatever rule the statistic has, because under Max a stored
    // 120 would win over the 0. Players are updated one by one, and an error ends the loop without
    // undoing those already done; running the command again simply sets them to 0 once more.
    for (std::int64_t rowId : players) {
      std::vector<StatChange> changes;
      if (auto r = storage_.updateStatistics(rowId, {{def, 0}}, changes); !r) return fail(err_, r.error());
    }
    out_ << statistic << " reset to 0 for " << players.size() << (players.size() == 1 ? " player\n" : " players\n");
    return 0;
  }

 private:
  Storage& storage_;
  std::ostream& out_;
  std::ostream& err_;
};

}  // namespace

// Commands with a fixed number of words are matched by name and exact count, so a missing or extra
// word falls through to the usage text at the end. list-players, leaderboard and games take
// options and check their own words. A value with spaces, such as a news body, must arrive as one
// argument.
int runAdminCommand(Storage& storage, const std::vector<std::string>& cmd, std::ostream& out, std::ostream& err) {
  Commands commands(storage, out, err);
  if (cmd.empty()) return commands.usage();
  const std::string& c = cmd[0];
  if (c == "set-title-data" && cmd.size() == 3) {
    // A well-formed command with a bad value gives an error message and exit code 1, unlike the
    // usage text with its 2. The check runs before the write, so a refused key changes nothing.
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
    // Only a name aggregationFromName recognises gets further, so a mistyped rule prints the usage
    // text and leaves the definition as it was.
    auto agg = aggregationFromName(cmd[2]);
    if (!agg) return commands.usage();
    if (Status st = checkText(cmd[1], "statistic", 1, 64, TextRule::NoControl); !st) return fail(err, st.error());
    if (Status st = storage.putStatisticDef({cmd[1], *agg}); !st) return fail(err, st.error());
    out << "statistic " << cmd[1] << " aggregates by " << cmd[2] << "\n";
    return 0;
  }
  if (c == "set-currency" && cmd.size() == 3) {
    if (Status st = checkText(cmd[1], "currency", 1, 16, TextRule::Token); !st) return fail(err, st.error());
    long long start = 0;
    // The same upper limit as for balances in grantCoins, so a new player can't start above what a
    // grant could reach; a negative start is refused too.
    if (!parseCount(cmd[2], 0, std::numeric_limits<std::int32_t>::max(), start))
      return failText(err, "the starting balance must be an integer from 0 to 2147483647");
    if (Status st = storage.putCurrencyDef({cmd[1], start}); !st) return fail(err, st.error());
    out << "currency " << cmd[1] << " starts at " << start << "\n";
    return 0;
  }
  if (c == "show" && cmd.size() == 1) return commands.show();
  if (c == "list-players") return commands.listPlayers(cmd);
  if (c == "show-player" && cmd.size() == 2) return commands.showPlayer(cmd[1]);
  if (c == "export-player" && cmd.size() == 2) return commands.exportPlayer(cmd[1]);
  if (c == "delete-player" && cmd.size() == 2) return commands.deletePlayer(cmd[1]);
  if (c == "leaderboard") return commands.leaderboard(cmd);
  if ((c == "ban" || c == "unban") && cmd.size() == 2) return commands.ban(cmd[1], c == "ban");
  if (c == "reset-statistic" && cmd.size() == 3) return commands.resetStatistic(cmd[1], cmd[2]);
  if (c == "grant-coins" && cmd.size() == 4) return commands.grantCoins(cmd[1], cmd[2], cmd[3]);
  if (c == "games") return commands.games(cmd);
  if (c == "replay" && cmd.size() == 2) return commands.replay(cmd[1]);
  return commands.usage();
}

int runAdmin(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string db, ranksUrl;
  std::vector<std::string> command;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Help is answered before --db is required and before storage is opened. A bare "help" counts
    // only before the first command word, so that a later argument, such as the title of a news
    // item, may be that word.
    if (args[i] == "--help" || args[i] == "-h" || (args[i] == "help" && command.empty())) {
      out << kUsage;
      return 0;
    }
    // Both options may stand before, after or among the command's words. One repeated, or given
    // last without a value, is not consumed; it stays in the command, whose own checks then meet
    // it as an extra word.
    if (args[i] == "--db" && i + 1 < args.size() && db.empty()) db = args[++i];
    else if (args[i] == "--ranks" && i + 1 < args.size() && ranksUrl.empty()) ranksUrl = args[++i];
    else command.push_back(args[i]);
  }
  if (db.empty()) {
    err << "error: admin needs --db URL (see memory-backend admin --help)\n";
    return 2;
  }
  auto storage = openStorage(db, 16, StorageTimeouts::patient());
  if (!storage) return fail(err, storage.error());
  // rebuild-ranks is handled here because it needs the rank store, which runAdminCommand is not
  // given; passed there, it would end in the usage text.
  bool rebuild = command.size() == 1 && command[0] == "rebuild-ranks";
  if (rebuild && ranksUrl.empty()) {
    err << "error: rebuild-ranks needs --ranks (the in-process index is rebuilt at every start)\n";
    return 2;
  }
  if (!rebuild) {
    int code = runAdminCommand(*storage.value(), command, out, err);
    // Shared ranks learn of a reset or a deletion only from a rebuild; in-process ones catch up
    // with a reset by themselves and drop a deleted player at their next start.
    if (code != 0 || ranksUrl.empty() || command.empty() ||
        (command[0] != "reset-statistic" && command[0] != "delete-player"))
      return code;
  }
  auto ranks = openRanks(ranksUrl, *storage.value(), 0);
  if (!ranks) return fail(err, ranks.error());
  // After a reset or deletion, storage is already changed at this point. A failure here therefore
  // exits with 1 although the command itself took effect, and rebuild-ranks can be run alone to
  // finish the job.
  if (Status st = ranks.value()->rebuild(); !st) return fail(err, st.error());
  out << "ranks rebuilt from storage\n";
  return 0;
}

}  // namespace srv
