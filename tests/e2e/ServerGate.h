// A loopback proxy in front of a memory-backend that can make it unreachable: it forwards each
// request, or answers 503 to everything while down (the network is there, the server is not).
#pragma once

#include <atomic>
#include <string>

#include "tests/backend/support/FakePeer.h"

namespace e2e {

class ServerGate {
 public:
  explicit ServerGate(int upstream)
      : peer_([this, upstream](testsupport::FakePeer&, int fd) {
          testsupport::HttpExchange request;
          while (testsupport::FakePeer::readRequest(fd, request)) {
            std::string answer = down_ ? testsupport::FakePeer::answer(503, R"({"error":{"code":1123,"message":"down"}})")
                                       : testsupport::FakePeer::forward(upstream, request);
            if (!testsupport::FakePeer::writeAll(fd, answer)) return;
          }
        }) {}
  std::string url() const { return peer_.url(); }
  void down(bool d) { down_ = d; }

 private:
  std::atomic<bool> down_{false};
  testsupport::FakePeer peer_;
};

}  // namespace e2e
