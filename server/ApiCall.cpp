/*
 * Renders JSON as text that bad UTF-8 cannot make throw, and turns an error into a reply with its
 * status, body and wait time.
 */
#include "server/ApiCall.h"

#include <algorithm>
#include <cstdlib>

namespace srv {

std::string dumpJson(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

ApiReply errorReply(const Error& e) {
  Json details = Json::object();
  for (const auto& [field, messages] : e.details) details[field] = messages;
  Json body{{"error",
             {{"code", static_cast<int>(e.code)},
              {"name", std::string(errorCodeName(e.code))},
              {"message", e.message},
              {"details", details}}}};
  ApiReply reply;
  reply.status = httpStatusFor(e.code);
  reply.body = dumpJson(body);
  if (reply.status == 429 || reply.status == 503) {
    std::int64_t waitMs = 1000;
    if (auto it = e.details.find("retryAfterMs"); it != e.details.end() && !it->second.empty())
      waitMs = std::max<std::int64_t>(1, std::strtoll(it->second.front().c_str(), nullptr, 10));
    // Rounds up so that nobody retries too early: 1500 ms gives 2499 / 1000 = 2. A hint that is
    // not a number parses as 0 and is raised to 1 ms, which gives 1 second.
    reply.retryAfterSeconds = static_cast<int>((waitMs + 999) / 1000);
  }
  return reply;
}

}  // namespace srv
