// memory-backend: the game-backend service.
//   memory-backend [serve] [--host H] [--port N] [--db sqlite:PATH|postgres:CONNINFO] [--ranks redis://H:P[/DB]]
//                  [--cert FILE --key FILE] [--ticket-hours H] [--title-id ID] [--threads N]
//                  [--port-file FILE] [--stop-on-stdin-eof] [--quiet]
//   memory-backend admin --db URL [--ranks URL] COMMAND ...
// SIGINT and SIGTERM stop the server; with --stop-on-stdin-eof so does the end of standard
// input (a test that dies takes its server with it).
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "server/Admin.h"
#include "server/HttpServer.h"
#include "server/ServerLog.h"
#include "server/StorageUrl.h"

namespace {

int usage() {
  std::cerr << "usage: memory-backend [serve] [--host H] [--port N] [--db URL] [--ranks redis://HOST:PORT[/DB]]\n"
               "                      [--cert FILE --key FILE]\n"
               "                      [--ticket-hours H] [--title-id ID] [--threads N] [--port-file FILE]\n"
               "                      [--stop-on-stdin-eof] [--quiet]\n"
               "       memory-backend admin --db URL [--ranks URL] COMMAND ...\n";
  return 2;
}

bool toInt(const std::string& text, long long lo, long long hi, long long& out) {
  char* end = nullptr;
  out = std::strtoll(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0' && out >= lo && out <= hi;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "admin") return srv::runAdmin({args.begin() + 1, args.end()}, std::cout, std::cerr);
  if (!args.empty() && args[0] == "serve") args.erase(args.begin());

  srv::HttpServer::Options http;
  srv::ServiceSettings settings;
  std::string db = "sqlite:memory-backend.sqlite", ranksUrl, portFile;
  bool stopOnEof = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool hasValue = i + 1 < args.size();
    long long n = 0;
    if (a == "--host" && hasValue) http.host = args[++i];
    else if (a == "--port" && hasValue && toInt(args[i + 1], 0, 65535, n)) http.port = static_cast<int>(n), ++i;
    else if (a == "--db" && hasValue) db = args[++i];
    else if (a == "--ranks" && hasValue) ranksUrl = args[++i];
    else if (a == "--cert" && hasValue) http.certPath = args[++i];
    else if (a == "--key" && hasValue) http.keyPath = args[++i];
    else if (a == "--ticket-hours" && hasValue && toInt(args[i + 1], 1, 24 * 365, n))
      settings.ticketLifetimeMs = n * 3600 * 1000, ++i;
    else if (a == "--title-id" && hasValue) settings.titleId = args[++i];
    else if (a == "--threads" && hasValue && toInt(args[i + 1], 1, 256, n)) http.threads = static_cast<int>(n), ++i;
    else if (a == "--port-file" && hasValue) portFile = args[++i];
    else if (a == "--stop-on-stdin-eof") stopOnEof = true;
    else if (a == "--quiet") srv::setServerLogEnabled(false);
    else return usage();
  }
  if (http.certPath.empty() != http.keyPath.empty()) {
    std::cerr << "memory-backend: --cert and --key go together\n";
    return 2;
  }

  // Block the stop signals before any thread starts so that only the waiter below takes them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  auto storage = srv::openStorage(db);
  if (!storage) {
    std::cerr << "memory-backend: cannot open the database: " << storage.error().message << "\n";
    return 1;
  }
  auto ranks = srv::openRanks(ranksUrl, *storage.value(), settings.rankRefreshMs);
  if (!ranks) {
    std::cerr << "memory-backend: " << ranks.error().message << "\n";
    return 1;
  }
  srv::Api api(*storage.value(), settings, std::move(ranks.value()));
  if (srv::Status st = api.start(); !st) {
    std::cerr << "memory-backend: cannot start: " << st.error().message << "\n";
    return 1;
  }
  srv::HttpServer server(api, http);
  auto port = server.bind();
  if (!port) {
    std::cerr << "memory-backend: " << port.error().message << "\n";
    return 1;
  }
  if (!portFile.empty()) {
    std::ofstream(portFile + ".tmp") << *port << "\n";
    std::rename((portFile + ".tmp").c_str(), portFile.c_str());
  }
  srv::serverLog("listening on " + http.host + ":" + std::to_string(*port) + (http.certPath.empty() ? "" : " (TLS)"));

  std::thread signalWaiter([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    server.stop();
  });
  signalWaiter.detach();  // it ends with the process
  if (stopOnEof) {
    std::thread([&] {
      char buf[256];
      while (std::cin.read(buf, sizeof buf) || std::cin.gcount() > 0) {
      }
      server.stop();
    }).detach();
  }
  server.run();
  srv::serverLog("stopped");
  return 0;
}
