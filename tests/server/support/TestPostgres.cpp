/*
 * Provides one PostgreSQL server for the test process by shelling out to initdb, cp and pg_ctl.
 * The first get() does all the preparation under call_once: it finds the binaries, builds or
 * reuses a template cluster under a file lock, copies it to a private directory and starts the
 * copy. It leaves either a server in g_server or an explanation in g_reason, and later calls
 * return that same result. Pausing and resuming reuse the stored directory and options. After
 * shutdown() get() returns null, because the preparation does not run twice.
 */
#include "tests/server/support/TestPostgres.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <mutex>

#include "server/PgConnection.h"

namespace fs = std::filesystem;

namespace testsupport {
namespace {

std::unique_ptr<TestPostgres> g_server;  // the process's one server (test support only)
std::string g_reason;
std::once_flag g_once;

bool isRoot() { return geteuid() == 0; }

// initdb and pg_ctl refuse to run as root, so root hands them to the postgres user. Redirections
// that callers append after this string are done by the outer shell.
std::string asPostgres(const std::string& cmd) {
  return isRoot() ? "runuser -u postgres -- " + cmd : cmd;
}

int sh(const std::string& cmd) { return std::system(cmd.c_str()); }

std::string findBinDir() {
  std::string best;
  if (fs::exists("/usr/lib/postgresql")) {
    // Directory order is unspecified, so the greatest path is kept: .../16 wins over .../15.
    // Asking for initdb passes over installations that have only client programs.
    for (auto& e : fs::directory_iterator("/usr/lib/postgresql"))
      if (fs::exists(e.path() / "bin" / "initdb") && e.path().string() > best) best = e.path().string();
  }
  return best.empty() ? "" : best + "/bin";
}

}  // namespace

int freeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 makes the kernel choose a free port at bind, and getsockname reads the choice back. A
  // failure of either call yields 0.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  close(fd);
  return port;
}

std::string makeTempDir(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
  // mkdtemp overwrites the XXXXXX in place, so it needs the writable buffer of `pattern`. Failure
  // gives an empty string.
  char* made = mkdtemp(pattern.data());
  return made ? std::string(made) : std::string();
}

const std::string& TestPostgres::unavailableReason() { return g_reason; }

TestPostgres* TestPostgres::get() {
  std::call_once(g_once, [] {
    std::string bin = findBinDir();
    if (bin.empty()) {
      g_reason = "PostgreSQL server binaries not found (install the postgresql package)";
      return;
    }
    if (isRoot() && sh("id postgres >/dev/null 2>&1") != 0) {
      g_reason = "no postgres system user to run the server as";
      return;
    }
    // One template cluster per machine and version; initdb is the slow part.
    std::string version = fs::path(bin).parent_path().filename().string();
    std::string tmp = fs::temp_directory_path().string();
    std::string tmpl = tmp + "/memory-test-pg-template-" + version;
    int lock = open((tmp + "/memory-test-pg-template.lock").c_str(), O_CREAT | O_RDWR, 0666);
    // Test processes that start together queue here: the first one runs initdb, the others then
    // find the finished template.
    flock(lock, LOCK_EX);
    // The marker is written only after initdb succeeds, so a directory left by an interrupted run
    // has none and is rebuilt from nothing.
    if (!fs::exists(tmpl + "/.ready")) {
      fs::remove_all(tmpl);
      fs::create_directories(tmpl);
      // initdb runs as postgres and must be able to write into the directory that root just
      // created.
      if (isRoot()) sh("chown postgres: '" + tmpl + "'");
      int rc = sh(asPostgres(bin + "/initdb -D '" + tmpl + "' -A trust -U postgres -E UTF8 --locale=C --no-sync") +
                  " >/dev/null 2>&1 </dev/null");
      if (rc == 0) std::ofstream(tmpl + "/.ready").put('1');
    }
    flock(lock, LOCK_UN);
    close(lock);
    if (!fs::exists(tmpl + "/.ready")) {
      g_reason = "initdb failed";
      return;
    }
    // The constructor is private, which std::make_unique could not reach.
    std::unique_ptr<TestPostgres> server(new TestPostgres());
    server->bin_ = bin;
    server->dataDir_ = makeTempDir("memory-pg-");
    sh("cp -a '" + tmpl + "/.' '" + server->dataDir_ + "/' && rm -f '" + server->dataDir_ + "/.ready'");
    if (isRoot()) sh("chown -R postgres: '" + server->dataDir_ + "'");
    // PostgreSQL refuses to start on a data directory that other users can access.
    sh("chmod 700 '" + server->dataDir_ + "'");
    // The port was free only at the moment it was asked for, and another process may take it
    // before the server binds. Each attempt therefore picks a new one.
    for (int attempt = 0; attempt < 3 && server->port_ == 0; ++attempt) {
      int port = freeLoopbackPort();
      // Turning off fsync, synchronous commit and full page writes gives up crash safety for
      // speed, which costs nothing with throwaway data.
      std::string opts = "-p " + std::to_string(port) + " -k '" + server->dataDir_ +
                         "' -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off "
                         "-c full_page_writes=off -c max_connections=60";
      int rc = sh(asPostgres(bin + "/pg_ctl -D '" + server->dataDir_ + "' -l '" + server->dataDir_ +
                             "/log' -w -t 30 -o \"" + opts + "\" start") +
                  " >/dev/null 2>&1 </dev/null");
      // pg_ctl -w returns 0 only once the server is up, so a non-zero port_ means it started. The
      // loop and the destructor both rely on that.
      if (rc == 0) server->port_ = port, server->startOptions_ = opts;
    }
    if (server->port_ == 0) {
      g_reason = "the PostgreSQL server did not start (see " + server->dataDir_ + "/log)";
      return;
    }
    // Stops the server if this process dies without shutting it down.
    sh("setsid sh -c 'while kill -0 " + std::to_string(getpid()) + " 2>/dev/null; do sleep 1; done; " +
       asPostgres(bin + "/pg_ctl -D " + server->dataDir_ + " -m immediate stop") + "; rm -rf " + server->dataDir_ +
       "' >/dev/null 2>&1 </dev/null &");
    // Published last, so each early return above leaves get() returning null.
    g_server = std::move(server);
  });
  return g_server.get();
}

void TestPostgres::shutdown() { g_server.reset(); }

bool TestPostgres::pause() {
  return sh(asPostgres(bin_ + "/pg_ctl -D '" + dataDir_ + "' -m fast -w stop") + " >/dev/null 2>&1 </dev/null") == 0;
}

bool TestPostgres::resume() {
  // The saved options hold the port, so connection strings handed out before a pause work again
  // afterwards.
  return sh(asPostgres(bin_ + "/pg_ctl -D '" + dataDir_ + "' -l '" + dataDir_ + "/log' -w -t 30 -o \"" + startOptions_ +
                       "\" start") +
            " >/dev/null 2>&1 </dev/null") == 0;
}

TestPostgres::~TestPostgres() {
  if (port_ != 0)
    sh(asPostgres(bin_ + "/pg_ctl -D '" + dataDir_ + "' -m fast -w stop") + " >/dev/null 2>&1 </dev/null");
  if (!dataDir_.empty()) fs::remove_all(dataDir_);
}

std::string TestPostgres::newDatabase() {
  std::string base = "host=127.0.0.1 port=" + std::to_string(port_) + " user=postgres";
  // The process id and a counter make the name: the second database of process 812 is t812_2.
  std::string name = "t" + std::to_string(getpid()) + "_" + std::to_string(++databases_);
  // CREATE DATABASE has to be sent over a connection to an existing database, here the built-in
  // postgres one.
  srv::PgConnection admin(base + " dbname=postgres");
  admin.script("CREATE DATABASE " + name);
  return base + " dbname=" + name;
}

}  // namespace testsupport
