// Transport to a running memory-backend from a browser page, through the page's fetch. The same
// contract as the desktop's HTTP transport: one deadline for the whole request, answers past a
// size limit refused, answers that arrive after destruction dropped. Requests start on the
// page's main thread (a fetch answers on the thread that began it, and the workers never return
// to their event loop); `done` runs there too. send() may be called from any thread.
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
