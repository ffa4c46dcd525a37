// Transport to a running memory-backend over HTTP or HTTPS: a few worker threads, each with
// its own kept-alive connection, connect and read time-outs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "backend/client/Transport.h"
#include "backend/client/WorkQueue.h"

namespace httplib {
class Client;
}

namespace backend {

class HttpTransport final : public Transport {
 public:
  struct Options {
    std::string baseUrl;  // "http://host:port" or "https://host:port"
    int workers = 2;
    int connectTimeoutMs = 3000;
    int readTimeoutMs = 10000;
    std::string caCertPath;  // HTTPS: trust this certificate file instead of the system's
  };
  explicit HttpTransport(Options options);
  ~HttpTransport() override;

  void send(TransportRequest request, Done done) override;
  std::string describe() const override { return options_.baseUrl; }

 private:
  httplib::Client& client(int worker);

  Options options_;
  std::vector<std::unique_ptr<httplib::Client>> clients_;  // one per worker, used only by it
  std::unique_ptr<WorkQueue> queue_;                       // last: its workers use clients_
};

}  // namespace backend
