// Serves the Api over HTTP/1.1 (HTTPS when given a certificate and key): POST /api/v1/<operation>
// with a JSON body and "Authorization: Bearer <ticket>"; GET /health and /health/live answer
// while the process runs, GET /health/ready after a storage round trip (503 otherwise), and
// GET /metrics the counters in the Prometheus text format (on its own port, or behind a token).
// With a web root, GET and HEAD of any other path serve that folder's files (server/WebRoot.h);
// the routes above keep precedence. Answers to pages of the allowed other origins carry CORS
// headers and their preflights are answered (server/CorsOrigins.h).
//
// Asynchronous: each of a set of threads carries its own share of the connections (given out in
// turn as they are accepted). Requests run on a bounded pool of workers, never on those threads:
// storage calls block, and a stalled database must not stop reading, /health/live or /metrics
// (which never touch storage). A request that finds no free worker within waitTimeoutMs is
// answered 503 with Retry-After instead of waiting past the client's deadline. A
// request head and body each have one deadline for the whole of it (a client trickling bytes is
// cut), kept-alive connections an idle time-out; past the connection caps (in total and per
// client address) a connection is answered 503 with Retry-After at once rather than queued.
// stop() stops accepting, lets requests in flight finish (up to drainMs) and ends run().
// Thread rules: bind() then run() on one thread; stop() from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "server/Api.h"
#include "server/CorsOrigins.h"
#include "server/Metrics.h"
#include "server/TrustedProxies.h"

namespace srv {

class HttpServer {
 public:
  struct Options {
    std::string host = "127.0.0.1";
    int port = 8080;          // 0: any free port
    std::string certPath;     // both set: TLS
    std::string keyPath;
    int threads = 0;          // I/O threads; 0: one per core, at least four
    int workers = 64;         // the pools running requests (a quarter for those that only read)
    int waitTimeoutMs = 1'000;   // how long a request may wait for a free worker
    int headTimeoutMs = 10'000;  // the whole request head (and a new connection's TLS handshake)
    int bodyTimeoutMs = 10'000;  // the whole request body
    int idleTimeoutMs = 5'000;   // a kept-alive connection waiting for its next request
    int writeTimeoutMs = 10'000;
    int maxConnections = 10'000;
    int maxConnectionsPerAddress = 256;  // trusted proxies are exempt
    int retryAfterSeconds = 1;           // sent with answers that refuse at a cap
    int maxRefusing = 256;               // refusals being answered at once; past it, a plain close
    int drainMs = 5'000;
    TrustedProxies trustedProxies;
    std::string webRoot;      // a folder of static files to serve; empty: none
    CorsOrigins cors;         // other origins whose pages may call the API
    int metricsPort = -1;     // >= 0: /metrics only on a listener of its own (0: any free port)
    // Without a metrics port, /metrics on the main port answers only "Authorization: Bearer
    // <metricsToken>" (404 when there is no token: the counters are not for every client).
    std::string metricsToken;
    std::int64_t maintenanceMs = 10 * 60'000;  // how often expired records are pruned
    std::int64_t revocationPollMs = 250;        // how often a ban elsewhere is looked for
    bool logRequests = true;
  };

  // `api` must outlive the server.
  HttpServer(Api& api, Options options);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds the socket(s); returns the port bound. Fails when the port is taken.
  Result<int> bind();
  // The metrics listener's port once bound (-1: none).
  int metricsPort() const;
  // Serves until stop(). REQUIRES: bind() succeeded.
  void run();
  // Ends run() (or makes a later run() return at once), whenever it is called.
  void stop();

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace srv
