/*
 * Makes random identifiers and SHA-256 digests as hex text. Random bytes or a digest pass through
 * toHex, so the text is twice as long as the bytes.
 */
#include "server/Tickets.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "server/Sha256.h"

namespace srv {
namespace {

std::string toHex(const unsigned char* data, std::size_t n, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out(n * 2, '0');
  for (std::size_t i = 0; i < n; ++i) {
    // The high four bits come first: byte 0x3f becomes "3f".
    out[2 * i] = digits[data[i] >> 4];
    out[2 * i + 1] = digits[data[i] & 0xf];
  }
  return out;
}

std::vector<unsigned char> randomBytes(std::size_t n) {
  std::vector<unsigned char> buf(n);
  // getentropy gives at most 256 bytes a call (the kernel's, or the browser's crypto source).
  for (std::size_t done = 0; done < n;) {
    // A request for 300 bytes takes two calls, 256 and then 44.
    std::size_t take = std::min<std::size_t>(256, n - done);
    if (getentropy(buf.data() + done, take) != 0) std::abort();  // no entropy: cannot go on safely
    done += take;
  }
  return buf;
}

}  // namespace

std::string randomHex(std::size_t bytes) {
  auto buf = randomBytes(bytes);
  return toHex(buf.data(), buf.size(), false);
}

std::string newSessionTicket() { return randomHex(32); }

std::string newAccountId() {
  auto buf = randomBytes(8);
  return toHex(buf.data(), buf.size(), true);
}

std::string sha256Hex(std::string_view text) {
  auto digest = Sha256::of(text);
  return toHex(digest.data(), digest.size(), false);
}

// Checks shape only, not whether the ticket was ever issued. Uppercase hex is refused, since
// randomHex writes lowercase.
bool looksLikeTicket(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace srv
