// One request to the game-backend service, its answer, and the state its handler works with.
#pragma once

#include <cstdint>
#include <string>

#include "server/ErrorCode.h"
#include "server/Validation.h"

namespace srv {

struct ApiRequest {
  std::string op;      // e.g. "login", "currency/add"
  std::string body;    // JSON text ("" reads as {})
  std::string ticket;  // session ticket ("" when none)
  std::string peer;    // caller's address, for the login throttle
};

struct ApiReply {
  int status = 200;
  std::string body;
  int retryAfterSeconds = 0;  // > 0: the caller should wait this long before trying again
  std::string accountId;      // the caller's public account identifier, once known (for logs)
};

// The per-request state the handlers share.
struct ApiCall {
  const ApiRequest& request;
  Json body;
  std::int64_t rowId = 0;  // the caller's account, once the ticket is checked
  std::int64_t nowMs = 0;
  std::string accountId;   // its public identifier
};

// JSON text as the service sends and stores it (invalid UTF-8 is replaced, never an exception).
std::string dumpJson(const Json& j);
// The answer to a failed request: the error's HTTP status and {"error": {...}}.
ApiReply errorReply(const Error& e);

}  // namespace srv
