// How the backend client's requests reach the service: over HTTP or in-process. A transport
// runs each request off the calling thread and calls `done` on one of its worker threads.
#pragma once

#include <functional>
#include <string>

namespace backend {

struct TransportRequest {
  std::string op;      // operation name, e.g. "login"
  std::string body;    // JSON text
  std::string ticket;  // session ticket, "" before login
};

struct TransportReply {
  bool reached = false;  // false: no answer from the service (down, time-out, refused)
  int status = 0;        // HTTP status when reached
  std::string body;      // JSON text when reached
  std::string failure;   // why it was not reached
  bool connectFailed = false;  // not reached because no connection could be made: nothing was sent
};

class Transport {
 public:
  using Done = std::function<void(TransportReply)>;
  virtual ~Transport() = default;
  // Any thread. Requests queued when the transport is destroyed are dropped unanswered.
  virtual void send(TransportRequest request, Done done) = 0;
  // Where requests go, for messages ("http://127.0.0.1:8080", "embedded:/path/file").
  virtual std::string describe() const = 0;
};

}  // namespace backend
