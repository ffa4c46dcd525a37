// Transport to a running memory-backend over HTTP or HTTPS: a few worker threads, each with
// its own kept-alive connection. Each request has one deadline for all of it (connect, send,
// the whole answer); answers whose head or body pass their size limits are refused; and
// destruction ends the requests still in the network at once: their answers are dropped.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "backend/client/Transport.h"
#include "backend/client/WorkQueue.h"

namespace backend {

class HttpTransport final : public Transport {
 public:
  static constexpr std::size_t kMaxHeadBytes = 16 * 1024;  // status line and headers together
  struct Options {
    std::string baseUrl;  // "http://host:port" or "https://host:port"
    int workers = 2;
    int connectTimeoutMs = 3000;                   // within the deadline
    int deadlineMs = 10000;                        // whole request, however slowly bytes arrive
    std::size_t maxAnswerBytes = 4 * 1024 * 1024;  // larger answers are refused
    int quitWaitMs = 800;
    std::string caCertPath;  // HTTPS: trust this certificate file instead of the system's
  };
  explicit HttpTransport(Options options);
  ~HttpTransport() override;

  void send(TransportRequest request, Done done) override;
  std::string describe() const override;

 private:
  struct Shared;  // owned with the workers, which may outlive the transport when blocked
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<WorkQueue> queue_;
};

}  // namespace backend
