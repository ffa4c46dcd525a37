// The other origins (scheme://host[:port]) whose pages may call this server from a browser, or
// "*" for any. An allowed origin is echoed back (never a bare "*": answers then stay right if
// credentials are ever sent), with Vary: Origin so caches keep the answers apart. A preflight
// (OPTIONS with Access-Control-Request-Method) from an allowed origin is answered 204 with the
// methods and request headers the game's clients use (Content-Type, Authorization for the
// ticket); from any other origin 403 with no CORS headers, which the browser treats as a refusal.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/Result.h"

namespace srv {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

class CorsOrigins {
 public:
  static constexpr int kMaxAgeSeconds = 7200;  // the longest Chromium keeps a preflight

  // Adds "*" or an origin such as "https://play.example.org" or "http://localhost:8000".
  Status add(std::string_view origin);
  bool empty() const { return origins_.empty() && !any_; }
  bool allows(std::string_view origin) const;

  // Headers for an answer to a request that carried `origin` ("" when it had no Origin header).
  HeaderList answerHeaders(std::string_view origin) const;

  struct Preflight {
    int status = 204;
    HeaderList headers;
  };
  Preflight preflight(std::string_view origin, std::string_view requestMethod) const;

 private:
  std::vector<std::string> origins_;  // lower case
  bool any_ = false;
};

}  // namespace srv
