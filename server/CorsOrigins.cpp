/*
 * Decides which browser origins may use the server's answers and builds the CORS headers that say
 * so. Configured origins are checked and kept in lower case, or "*" sets a flag; allows consults
 * both, and the headers for ordinary answers and for preflights depend on its verdict.
 */
#include "server/CorsOrigins.h"

#include <algorithm>
#include <cctype>

namespace srv {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // std::tolower is undefined for negative values other than EOF, so bytes above 127 must pass
  // through unsigned char.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool validOrigin(std::string_view o) {
  std::size_t scheme = o.find("://");
  if (scheme == std::string_view::npos || scheme == 0) return false;
  std::string_view s = o.substr(0, scheme), rest = o.substr(scheme + 3);
  if (s != "http" && s != "https") return false;
  if (rest.empty()) return false;
  // Host and optional port only: a path, query, user or space is a mistake in the option.
  return std::none_of(rest.begin(), rest.end(), [](char c) {
    return c == '/' || c == '?' || c == '#' || c == '@' || std::isspace(static_cast<unsigned char>(c));
  });
}

}  // namespace

Status CorsOrigins::add(std::string_view origin) {
  if (origin == "*") {
    any_ = true;
    return okStatus();
  }
  if (!validOrigin(lower(origin)))
    return Error::of(ErrorCode::InvalidParams,
                     "not an origin (\"*\" or scheme://host[:port], e.g. https://play.example.org): " +
                         std::string(origin));
  origins_.push_back(lower(origin));
  return okStatus();
}

bool CorsOrigins::allows(std::string_view origin) const {
  // Tested before the "*" flag: a request without an Origin header gets no allow headers even when
  // any origin may call.
  if (origin.empty()) return false;
  if (any_) return true;
  std::string o = lower(origin);
  return std::find(origins_.begin(), origins_.end(), o) != origins_.end();
}

HeaderList CorsOrigins::answerHeaders(std::string_view origin) const {
  if (empty()) return {};
  // Vary goes out to refused origins too; otherwise a cache could hand their answer, which lacks
  // the allow header, to an allowed origin.
  HeaderList h{{"Vary", "Origin"}};
  if (allows(origin)) {
    // Echoes the caller's own spelling rather than the lower-case copy, since the browser compares
    // it with the origin it sent.
    h.emplace_back("Access-Control-Allow-Origin", std::string(origin));
    h.emplace_back("Access-Control-Expose-Headers", "Retry-After");
  }
  return h;
}

CorsOrigins::Preflight CorsOrigins::preflight(std::string_view origin, std::string_view requestMethod) const {
  Preflight p;
  p.headers = {{"Vary", "Origin, Access-Control-Request-Method, Access-Control-Request-Headers"}};
  bool method = requestMethod == "GET" || requestMethod == "POST" || requestMethod == "HEAD";
  // A preflight for PUT or DELETE is refused even from an allowed origin; the 403 then carries
  // Vary alone.
  if (!allows(origin) || !method) {
    p.status = 403;
    return p;
  }
  p.headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
  p.headers.emplace_back("Access-Control-Allow-Methods", "GET, HEAD, POST, OPTIONS");
  p.headers.emplace_back("Access-Control-Allow-Headers", "Authorization, Content-Type");
  p.headers.emplace_back("Access-Control-Max-Age", std::to_string(kMaxAgeSeconds));
  return p;
}

}  // namespace srv
