// Transport to a running memory-backend from a browser page, through the browser's fetch. The
// same contract as the desktop's HTTP transport: one deadline for the whole request, answers past
// a size limit refused, answers that arrive after destruction dropped. The requests run on a
// thread of the transport's own, whose worker keeps its event loop, and `done` runs there: no
// answer waits for the page's main thread, which may itself be waiting for one. send() may be
// called from any thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "backend/client/Transport.h"

namespace backend {

class FetchTransport final : public Transport {
 public:
  struct Options {
    std::string baseUrl;  // "https://host:port", or "" for the page's own origin
    int deadlineMs = 10000;
    std::size_t maxAnswerBytes = 4 * 1024 * 1024;
  };
  explicit FetchTransport(Options options);
  ~FetchTransport() override;

  void send(TransportRequest request, Done done) override;
  std::string describe() const override;

  struct Shared;  // outlives the transport while fetches are in the network

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace backend
