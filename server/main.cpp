// memory-backend: the game-backend service. `memory-backend --help` lists the options;
// `memory-backend admin --help` the admin commands. SIGINT and SIGTERM stop the server (requests
// in flight are finished); with --stop-on-stdin-eof so does the end of standard input (a test
// that dies takes its server with it). Every start-up error is one line on standard error and
// exit code 1.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "server/Admin.h"
#include "server/HttpServer.h"
#include "server/GameDeal.h"
#include "server/ServerLog.h"
#include "server/StorageUrl.h"
#include "server/TitleConfig.h"

#ifndef MEMORY_BACKEND_VERSION
// Has to be a string literal, as printHelp and --version join it to neighbouring literals at
// compile time.
#define MEMORY_BACKEND_VERSION "0.0.0"
#endif

namespace {

// Sets the server's own default of 512 MiB before any option is read, so --disk-min-free can still
// override it. The help text of that option states the same number.
srv::ServiceSettings withServerDefaults() {
  srv::ServiceSettings s;
  s.disk.minFreeBytes = 512LL * 1024 * 1024;
  return s;
}

// Collects what the command line asks for, starting from the defaults. main fills it through the
// option table, adjusts it, then hands `http` to the HttpServer and `service` to the Api, so later
// changes to it belong before those two are built.
struct Settings {
  srv::HttpServer::Options http;
  srv::ServiceSettings service = withServerDefaults();
  std::string db = "sqlite:memory-backend.sqlite";
  // Also counts in fitConnectionsToOpenFiles, which sets descriptors aside for the database.
  int dbConnections = 16;
  // Tells a path given with --disk-watch from none, so that main does not replace it with the
  // database's folder.
  bool diskWatchGiven = false;
  srv::StorageTimeouts dbTimeouts;
  // Empty means the option was not given.
  std::string ranksUrl, portFile, titleConfig, gameSecretFile;
  bool stopOnEof = false;
  bool quiet = false;
  srv::LogFormat logFormat = srv::LogFormat::Text;
};

// One row of the option table. The parser in main and printHelp both work from these rows, so a
// new option needs a row and no other parsing code.
struct Option {
  const char* name;
  const char* value;  // nullptr: a flag
  const char* help;
  // Takes the value; returns an error text ("" when fine).
  std::function<std::string(Settings&, const std::string&)> apply;
};

// Reads all of `text` as a decimal number in [lo, hi] and returns "" or the end of an error
// sentence that main starts with the option's name. `out` is written even on failure, so callers
// use it after an empty result only.
std::string toInt(const std::string& text, long long lo, long long hi, long long& out) {
  char* end = nullptr;
  out = std::strtoll(text.c_str(), &end, 10);
  // "12x" leaves `end` at the x and is refused; empty text needs its own test, since strtoll stops
  // at its terminator and gives 0. A number too large for long long comes back as the type's
  // limit, which lies outside the ranges used here.
  if (text.empty() || *end != '\0' || out < lo || out > hi)
    return "needs a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not \"" + text + "\"";
  return "";
}

// An integer option stored by `set`.
// A rate "BURST/PER_HOUR" (e.g. 20/360); 0/0 turns the limit off.
std::function<std::string(Settings&, const std::string&)> rate(srv::TokenBuckets::Settings srv::ServiceSettings::*field) {
  // The pointer to member lets one parser serve both account limits: it names the field of
  // ServiceSettings to fill. For "20/360" the slash is at 2, giving burst 20 and perHour 360.
  return [field](Settings& s, const std::string& v) {
    auto slash = v.find('/');
    long long burst = 0, perHour = 0;
    std::string e = slash == std::string::npos ? "needs BURST/PER_HOUR, not \"" + v + "\""
                                               : toInt(v.substr(0, slash), 0, 1'000'000, burst);
    // Parsed only if the first half was fine, so the first error is the one reported, and the
    // field changes only when both halves are good. "20/" fails here on empty text, "1/2/3" on the
    // second slash.
    if (e.empty()) e = toInt(v.substr(slash + 1), 0, 100'000'000, perHour);
    if (e.empty()) {
      (s.service.*field).burst = static_cast<int>(burst);
      (s.service.*field).perHour = static_cast<int>(perHour);
    }
    return e;
  };
}

// Builds the `apply` of a whole-number option: the text goes through toInt, and `set` stores the
// number in its field, converting units where needed.
template <class Set>
std::function<std::string(Settings&, const std::string&)> integer(long long lo, long long hi, Set set) {
  return [lo, hi, set](Settings& s, const std::string& v) {
    long long n = 0;
    std::string e = toInt(v, lo, hi, n);
    // `set` runs after the range check, which is what lets the setters narrow to int without
    // losing digits. Raising an upper bound in the table means checking the cast and any
    // multiplication in its setter.
    if (e.empty()) set(s, n);
    return e;
  };
}

// The table is built on the first call and lives until the process ends, so main may keep pointers
// to its rows. The order of the rows is the order in the help.
const std::vector<Option>& options() {
  static const std::vector<Option> all = {
      {"--host", "HOST", "Address to listen on (default 127.0.0.1; 0.0.0.0 for every interface).",
       [](Settings& s, const std::string& v) { s.http.host = v; return std::string(); }},
      {"--port", "N", "TCP port to listen on (default 8080; 0 picks a free one). A port in use is an error.",
       integer(0, 65535, [](Settings& s, long long n) { s.http.port = static_cast<int>(n); })},
      {"--db", "URL",
       "Storage: sqlite:PATH (default sqlite:memory-backend.sqlite; the folder must exist) or "
       "postgres:CONNINFO.",
       [](Settings& s, const std::string& v) { s.db = v; return std::string(); }},
      {"--db-connections", "N",
       "PostgreSQL connections this instance keeps (default 16; requests beyond them wait for one).",
       integer(1, 1000, [](Settings& s, long long n) { s.dbConnections = static_cast<int>(n); })},
      {"--ranks", "URL",
       "Keep ranks in Redis sorted sets shared by every instance (redis://HOST:PORT[/DB], or "
       "redis+unix://PATH for its Unix socket); default: in process. Read replicas of that Redis "
       "follow as ?replica=URL&replica=URL: they answer the leaderboard windows while they are in "
       "sync with it (writes stay on the primary). &gather-us=N: how long an instance gathers rank "
       "changes before it sends them in one call (default 500).",
       [](Settings& s, const std::string& v) { s.ranksUrl = v; return std::string(); }},
      {"--cert", "FILE", "PEM certificate chain; with --key the server speaks HTTPS only.",
       [](Settings& s, const std::string& v) { s.http.certPath = v; return std::string(); }},
      {"--key", "FILE", "PEM private key for --cert.",
       [](Settings& s, const std::string& v) { s.http.keyPath = v; return std::string(); }},
      {"--title-config", "FILE",
       "JSON title configuration (statistics, currencies, titleData, news) applied at start-up, "
       "idempotently; without it an empty database gets the game's built-in configuration.",
       [](Settings& s, const std::string& v) { s.titleConfig = v; return std::string(); }},
      {"--game-secret-file", "FILE",
       "The key verified games are signed with: FILE holds at least 32 bytes (keep it readable by the "
       "server alone, and the same on every instance). Default: a random key made on the first start "
       "and kept in the database.",
       [](Settings& s, const std::string& v) { s.gameSecretFile = v; return std::string(); }},
      {"--title-id", "ID", "When set, logins must name this title.",
       [](Settings& s, const std::string& v) { s.service.titleId = v; return std::string(); }},
      {"--new-accounts-per-address", "BURST/PER_HOUR",
       "Accounts one client address may create: BURST at once, then PER_HOUR an hour (default 20/360; 0/0: "
       "no limit). Past it a login that would create one is answered 429 with Retry-After; existing "
       "accounts still log in. Behind --trusted-proxy the forwarded client address counts.",
       rate(&srv::ServiceSettings::newAccountsPerAddress)},
      {"--new-accounts-per-network", "BURST/PER_HOUR",
       "The same for a client's whole network, its IPv4 /24 or IPv6 /64 (default 100/1800).",
       rate(&srv::ServiceSettings::newAccountsPerNetwork)},
      {"--max-user-data-bytes", "N",
       "Bytes of user data (keys and values) one player may keep (default 262144); a write past it is "
       "answered 413 UserDataQuotaExceeded.",
       integer(1, 1LL << 40, [](Settings& s, long long n) { s.service.maxUserDataBytesPerPlayer = n; })},
      {"--disk-watch", "PATH",
       "Watch the free space of the file system holding PATH (default: the SQLite database's folder; "
       "none on PostgreSQL unless given).",
       [](Settings& s, const std::string& v) {
         // The flag is set along with the path; without it main would put the SQLite folder in its
         // place.
         s.service.disk.path = v;
         s.diskWatchGiven = true;
         return std::string();
       }},
      {"--disk-min-free", "MB",
       "Below this much free space (default 512) new accounts and writes that grow storage are answered "
       "503 DiskSpaceLow, while logins, reads and shrinking writes go on; /health/ready says so. 0: off.",
       integer(0, 1LL << 30, [](Settings& s, long long n) { s.service.disk.minFreeBytes = n * 1024 * 1024; })},
      {"--ticket-hours", "H", "Lifetime of a session ticket in hours (default 24).",
       integer(1, 24 * 365, [](Settings& s, long long n) { s.service.ticketLifetimeMs = n * 3600 * 1000; })},
      {"--db-statement-timeout", "MS",
       "PostgreSQL: a statement running longer is cancelled and answered 503 (default 3000; 0: no limit).",
       integer(0, 3'600'000, [](Settings& s, long long n) { s.dbTimeouts.statementMs = static_cast<int>(n); })},
      {"--db-lock-timeout", "MS",
       "A statement waiting longer for a lock held elsewhere (a stalled database) gives up, and the request "
       "is answered 503 with Retry-After (default 2000; 0: no limit).",
       integer(0, 3'600'000, [](Settings& s, long long n) { s.dbTimeouts.lockMs = static_cast<int>(n); })},
      {"--db-pool-wait", "MS",
       "How long a request may wait for a database connection (or SQLite's one writer) before it is "
       "answered 503 (default 2000; 0: no limit).",
       integer(0, 3'600'000, [](Settings& s, long long n) { s.dbTimeouts.poolWaitMs = static_cast<int>(n); })},
      {"--threads", "N", "Threads carrying the connections (default: one per core, at least four).",
       integer(1, 1024, [](Settings& s, long long n) { s.http.threads = static_cast<int>(n); })},
      {"--workers", "N",
       "Threads running requests (default 64): storage calls never run on the connections' threads, so "
       "/health/live, /metrics and reading go on while the database stalls. 0 means the default.",
       integer(0, 4096, [](Settings& s, long long n) { s.http.workers = n > 0 ? static_cast<int>(n) : 64; })},
      {"--worker-wait", "MS",
       "How long a request may wait for a free worker before it is answered 503 with Retry-After (default 1000).",
       integer(1, 3'600'000, [](Settings& s, long long n) { s.http.waitTimeoutMs = static_cast<int>(n); })},
      {"--max-connections", "N", "Open connections in total; past it new ones get 503 (default 10000). At start the server raises its "
       "open-file limit to the hard limit and lowers this cap (and the next) to fit it, so the 503 comes at once.",
       integer(1, 1'000'000, [](Settings& s, long long n) { s.http.maxConnections = static_cast<int>(n); })},
      {"--max-connections-per-address", "N",
       "Open connections from one client address; past it new ones get 503 (default 256; trusted proxies are "
       "exempt).",
       integer(1, 1'000'000, [](Settings& s, long long n) { s.http.maxConnectionsPerAddress = static_cast<int>(n); })},
      {"--request-timeout", "S", "Seconds a client has to send a whole request head, and again its body (default 10).",
       integer(1, 3600,
               [](Settings& s, long long n) {
                 // One value sets both limits, in milliseconds; the largest, 3600 s, gives
                 // 3,600,000, which fits an int.
                 s.http.headTimeoutMs = s.http.bodyTimeoutMs = static_cast<int>(n * 1000);
               })},
      {"--idle-timeout", "S", "Seconds a kept-alive connection may wait for its next request (default 5).",
       integer(1, 3600, [](Settings& s, long long n) { s.http.idleTimeoutMs = static_cast<int>(n * 1000); })},
      {"--trusted-proxy", "CIDR",
       "A load balancer whose X-Forwarded-For header names the client (repeatable; e.g. 10.0.0.0/8).",
       [](Settings& s, const std::string& v) {
         // Adds to the list instead of replacing it, which makes the option repeatable. The "is "
         // continues the sentence main begins with the option's name.
         srv::Status st = s.http.trustedProxies.add(v);
         return st ? std::string() : "is " + st.error().message;
       }},
      {"--web-root", "DIR",
       "Serve the files of a built web page in DIR at / (index.html) and the paths below it, to GET "
       "and HEAD: with their types, ETag (304 when unchanged), Cache-Control no-cache (a year for "
       "NAME.HASH.EXT), gzip when accepted (a NAME.gz beside the file, else compressed here), and "
       "the cross-origin isolation headers (COOP same-origin, COEP require-corp, CORP "
       "same-origin). Paths out of DIR are refused; the API's paths keep precedence.",
       [](Settings& s, const std::string& v) { s.http.webRoot = v; return std::string(); }},
      {"--cors-origin", "ORIGIN",
       "Let pages from ORIGIN (scheme://host[:port], or * for any) call the API from a browser "
       "(repeatable): their requests get Access-Control-Allow-Origin with that origin and Vary: "
       "Origin, their OPTIONS preflights 204 allowing GET, HEAD, POST and the headers "
       "Authorization and Content-Type for 7200 s; other origins' preflights get 403.",
       [](Settings& s, const std::string& v) {
         // Repeatable in the same way: each use adds one origin, and a refused one ends the start
         // with the reason.
         srv::Status st = s.http.cors.add(v);
         return st ? std::string() : "is " + st.error().message;
       }},
      {"--metrics-token-file", "FILE",
       "Serve GET /metrics on the main port to requests with \"Authorization: Bearer TOKEN\", TOKEN being "
       "the first line of FILE (default: no token, and /metrics only on --metrics-port).",
       [](Settings& s, const std::string& v) {
         std::ifstream in(v);
         std::string token;
         // Only the first line counts. A carriage return or spaces at its end are cut off, so a
         // file with Windows line ends gives the same token.
         std::getline(in, token);
         while (!token.empty() && (token.back() == '\r' || token.back() == ' ')) token.pop_back();
         // A last line without a newline still reads as a success, so this catches a file that
         // cannot be opened or holds nothing. An empty first line followed by others falls to the
         // length check below.
         if (!in && token.empty()) return std::string("cannot read " + v);
         if (token.size() < 16) return std::string("needs a token of at least 16 characters in " + v);
         s.http.metricsToken = token;
         return std::string();
       }},
      {"--metrics-port", "N", "Serve GET /metrics on this port only, to anyone who reaches it (default: none).",
       integer(0, 65535, [](Settings& s, long long n) { s.http.metricsPort = static_cast<int>(n); })},
      {"--log-format", "text|json", "One log line per event as text (default) or as a JSON object.",
       [](Settings& s, const std::string& v) {
         // Checked before anything is stored, so past this point whatever is not "json" is "text".
         if (v != "text" && v != "json") return std::string("is text or json, not \"" + v + "\"");
         s.logFormat = v == "json" ? srv::LogFormat::Json : srv::LogFormat::Text;
         return std::string();
       }},
      {"--quiet", nullptr, "Write no log lines.",
       [](Settings& s, const std::string&) { s.quiet = true; return std::string(); }},
      {"--port-file", "FILE", "Write the port listened on to FILE once ready (for scripts and tests).",
       [](Settings& s, const std::string& v) { s.portFile = v; return std::string(); }},
      {"--stop-on-stdin-eof", nullptr, "Stop when standard input closes.",
       [](Settings& s, const std::string&) { s.stopOnEof = true; return std::string(); }},
  };
  return all;
}

// Lists the options from the same table the parser uses. --help and --version are written out by
// hand because main handles them itself and they have no row.
void printHelp() {
  std::cout << "memory-backend " MEMORY_BACKEND_VERSION " - the memory game's backend service\n\n"
               "usage: memory-backend [serve] [OPTION...]\n"
               "       memory-backend admin --db URL COMMAND ...   (memory-backend admin --help)\n\n"
               "options:\n";
  for (const auto& o : options()) {
    // An option with a value shows as "  --port N", a flag as its name alone.
    std::string head = std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : "");
    std::cout << head << "\n      " << o.help << "\n";
  }
  std::cout << "  --help\n      Print this help and exit.\n"
               "  --version\n      Print the version and exit.\n\n"
               "endpoints: POST /api/v1/<operation>, GET /health, /health/live, /health/ready, /metrics;\n"
               "           with --web-root, GET and HEAD of any other path: the page's files\n";
}

// Raises the open-file limit to the hard limit and sizes the connection caps to what is left of
// it after the descriptors the server needs besides connections, so that a connection past the
// caps is answered 503 at once instead of an accept failing (and clients waiting in the backlog).
void fitConnectionsToOpenFiles(Settings& s) {
  rlimit limit{};
  // Without a known limit there is nothing to fit, and the caps stay as asked.
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    // A hard limit of infinity is not asked for as such; 1 << 20 (1,048,576) files stand in for
    // it, here and in the count below.
    raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? rlim_t{1} << 20 : limit.rlim_max;
    // `limit` takes the new value only if the call succeeded, so the sums below rest on the limit
    // really in force.
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  const long long files = limit.rlim_cur == RLIM_INFINITY ? 1LL << 20 : static_cast<long long>(limit.rlim_cur);
  // Follows the default that --threads describes. hardware_concurrency may return 0 when the count
  // is unknown, and the minimum of four covers that too.
  const long long threads = s.http.threads > 0 ? s.http.threads : std::max(4u, std::thread::hardware_concurrency());
  // Listeners, logs, the database (PostgreSQL sockets; SQLite files, three a connection), Redis,
  // and each event loop's own descriptors, with room to spare.
  const long long reserve = 64 + 3 * (threads + 2) + 3 * (s.dbConnections + 8);
  // An eighth of the files, but at least 8 and at most 256, is set aside for maxRefusing before
  // the ordinary connections get their share.
  s.http.maxRefusing = static_cast<int>(std::clamp(files / 8, 8LL, 256LL));
  // With 1024 files, 4 threads and 16 database connections, reserve is 64 + 18 + 72 = 154 and
  // maxRefusing 128, which leaves 742. Under a very low limit the difference can be negative; the
  // cap then stays at 16.
  const long long room = std::max(16LL, files - reserve - s.http.maxRefusing);
  // The cap is lowered when it does not fit and never raised above what was asked.
  if (room < s.http.maxConnections) {
    srv::serverLog(srv::LogLevel::Info, "connection cap fitted to the open-file limit",
                   {{"open_files", std::to_string(files)},
                    {"max_connections", std::to_string(room)},
                    {"asked", std::to_string(s.http.maxConnections)}});
    s.http.maxConnections = static_cast<int>(room);
  }
  // Runs whether or not the cap was lowered, so the share of one address cannot exceed the total.
  s.http.maxConnectionsPerAddress = std::min(s.http.maxConnectionsPerAddress, s.http.maxConnections);
}

// Returns the exit code, so that main can report and leave in one statement: return fail(...).
int fail(const std::string& message) {
  std::cerr << "memory-backend: " << message << "\n";
  return 1;
}

// Wall-clock time in milliseconds since the Unix epoch, passed along when a title configuration is
// applied.
std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// Start-up runs in a fixed order: options, log settings, connection caps, signal mask,
// configuration files, storage, title configuration, ranks, Api, then the server and its port. A
// step that fails returns through fail, and what was built so far is destroyed in reverse order.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // The admin commands branch off before any server option is read, so they parse their own
  // arguments.
  if (!args.empty() && args[0] == "admin") return srv::runAdmin({args.begin() + 1, args.end()}, std::cout, std::cerr);
  // The word "serve" is optional, and is recognised as the first argument only.
  if (!args.empty() && args[0] == "serve") args.erase(args.begin());

  Settings s;
  // Options apply from left to right, so a repeated single-value option keeps its last value. An
  // error ends the run at once, even if --help follows later.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      printHelp();
      return 0;
    }
    if (a == "--version") {
      std::cout << "memory-backend " MEMORY_BACKEND_VERSION "\n";
      return 0;
    }
    const Option* option = nullptr;
    for (const auto& o : options())
      if (a == o.name) option = &o;
    if (!option) return fail("unknown option " + a + " (see --help)");
    std::string value;
    if (option->value) {
      if (i + 1 >= args.size()) return fail(a + " needs a value: " + option->value);
      // The next argument is taken as it stands, even if it begins with dashes, and the index
      // moves past it.
      value = args[++i];
    }
    if (std::string e = option->apply(s, value); !e.empty()) return fail(a + " " + e);
  }
  // True when exactly one of the two is missing; both or neither is fine.
  if (s.http.certPath.empty() != s.http.keyPath.empty()) return fail("--cert and --key go together");
  // Without --disk-watch the folder of the SQLite file is watched: "sqlite:data/game.sqlite" gives
  // "data", and a bare file name gives ".". A URL without the "sqlite:" prefix is treated as a
  // path as a whole.
  if (!s.diskWatchGiven && s.db.rfind("postgres:", 0) != 0) {
    std::string path = s.db.rfind("sqlite:", 0) == 0 ? s.db.substr(7) : s.db;
    auto folder = std::filesystem::path(path).parent_path();
    s.service.disk.path = folder.empty() ? "." : folder.string();
  }
  // Comes after the path is chosen, so that a minimum of 0 clears a given path as well as a
  // derived one.
  if (s.service.disk.minFreeBytes <= 0) s.service.disk.path.clear();
  // The log is set up before fitConnectionsToOpenFiles, which may write a line that has to obey
  // --quiet and --log-format.
  srv::setServerLogEnabled(!s.quiet);
  srv::setServerLogFormat(s.logFormat);
  s.http.logRequests = !s.quiet;
  fitConnectionsToOpenFiles(s);

  // Block the stop signals before any thread starts so that only the waiter below takes them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // New threads inherit this mask, and sigwait needs its signals blocked; in a thread that left
  // them open, SIGINT would end the process by its default action.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection the peer has closed then fails with an error instead of killing the
  // process.
  signal(SIGPIPE, SIG_IGN);

  std::optional<srv::TitleConfig> titleConfig;
  // Both files are read before the database is opened, so a mistake in them stops the start
  // without touching stored data.
  if (!s.titleConfig.empty()) {
    auto loaded = srv::loadTitleConfig(s.titleConfig);
    if (!loaded) return fail(loaded.error().message);
    titleConfig = std::move(loaded.value());
  }
  if (!s.gameSecretFile.empty()) {
    auto secret = srv::readGameSecretFile(s.gameSecretFile);
    if (!secret) return fail(secret.error().message);
    // Must be in place before the Api is built from s.service below.
    s.service.gameSecret = std::move(secret.value());
  }
  auto storage = srv::openStorage(s.db, s.dbConnections, s.dbTimeouts);
  if (!storage) return fail("cannot open the database: " + storage.error().message);  // never the URL: it may hold a password
  // A configuration given by file is applied on every start; the built-in one goes only into an
  // empty database, so a title already set up is not overwritten.
  if (titleConfig) {
    if (srv::Status st = srv::applyTitleConfig(*storage.value(), *titleConfig, nowMs()); !st)
      return fail("cannot apply " + s.titleConfig + ": " + st.error().message);
  } else {
    auto applied = srv::applyTitleConfigIfEmpty(*storage.value(), srv::builtInTitleConfig(), nowMs());
    if (!applied) return fail("cannot configure the title: " + applied.error().message);
    // `applied` on its own says the call succeeded, `*applied` whether the database was empty and
    // got the configuration.
    if (*applied) srv::serverLog("empty database: applied the built-in title configuration");
  }
  // storage, ranks, api and server are declared in this order on purpose: destruction runs
  // backwards, so the database outlives the objects that were handed a reference to it.
  auto ranks = srv::openRanks(s.ranksUrl, *storage.value(), s.service.rankRefreshMs);
  if (!ranks) return fail(ranks.error().message);
  srv::Api api(*storage.value(), s.service, std::move(ranks.value()));
  if (srv::Status st = api.start(); !st) return fail("cannot start: " + st.error().message);
  srv::HttpServer server(api, s.http);
  // bind comes before run so that the real port is known, which matters with --port 0, and so that
  // a port in use is reported as a start-up error.
  auto port = server.bind();
  if (!port) return fail(port.error().message);
  if (!s.portFile.empty()) {
    // The temporary stream is closed at the end of this statement, before the rename. A script
    // waiting for the file therefore finds either none or a complete one, never a half-written
    // number.
    std::ofstream(s.portFile + ".tmp") << *port << "\n";
    std::rename((s.portFile + ".tmp").c_str(), s.portFile.c_str());
  }
  // The line names the kind of storage and leaves out the URL, which may hold a password.
  srv::serverLog(srv::LogLevel::Info, "listening",
                 {{"host", s.http.host},
                  {"port", std::to_string(*port)},
                  {"tls", s.http.certPath.empty() ? "no" : "yes"},
                  {"metrics_port", server.metricsPort() >= 0 ? std::to_string(server.metricsPort()) : "main"},
                  {"storage", s.db.rfind("postgres:", 0) == 0 ? "postgres" : "sqlite"}});

  // Waiting in an ordinary thread, not a signal handler, allows logging and calling stop, which a
  // handler may not do freely. It takes one signal and ends; the mask stays set, so a second one
  // remains pending and does not cut the shutdown short.
  std::thread signalWaiter([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    srv::serverLog(srv::LogLevel::Info, "stopping", {{"signal", sig == SIGINT ? "SIGINT" : "SIGTERM"}});
    server.stop();
  });
  signalWaiter.detach();  // it ends with the process
  // The reader gets its own thread because it blocks on standard input, and it is detached because
  // that input may stay open after the server has stopped for another reason.
  if (s.stopOnEof) {
    std::thread([&] {
      char buf[256];
      // Input is discarded in blocks of 256 bytes. The last, shorter block makes read fail with
      // gcount above 0; the next attempt gives 0 and ends the loop.
      while (std::cin.read(buf, sizeof buf) || std::cin.gcount() > 0) {
      }
      server.stop();
    }).detach();
  }
  // Holds the main thread while the server works; the waiter threads above call stop from outside
  // to end it.
  server.run();
  srv::serverLog("stopped");
  return 0;
}
