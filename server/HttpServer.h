// Serves the Api over HTTP (HTTPS when given a certificate and key): POST /api/v1/<operation>
// with a JSON body and "Authorization: Bearer <ticket>"; GET /health answers "ok".
// Thread rules: bind() then run() on one thread; stop() from any thread.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "server/Api.h"

namespace httplib {
class Server;
}

namespace srv {

class HttpServer {
 public:
  struct Options {
    std::string host = "127.0.0.1";
    int port = 8080;          // 0: any free port
    std::string certPath;     // both set: TLS
    std::string keyPath;
    int threads = 8;
    int readTimeoutSeconds = 10;
    int keepAliveSeconds = 5;
  };

  // `api` must outlive the server.
  HttpServer(Api& api, Options options);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds the socket; returns the port bound.
  Result<int> bind();
  // Serves until stop(). REQUIRES: bind() succeeded.
  void run();
  // Ends run() (or makes a later run() return at once), whenever it is called.
  void stop();

 private:
  Api& api_;
  Options options_;
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;  // bound port, once bind() succeeded
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> inRun_{false};
};

}  // namespace srv
