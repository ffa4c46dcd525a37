/*
 * Makes, reads back and hashes transfer codes. newTransferCode returns the dashed form for
 * display, while transferCodeHash works on the bare form, so a code must go through
 * normalizeTransferCode first or its hash will not match.
 */
#include "server/TransferCode.h"

#include "server/Sha256.h"
#include "server/Tickets.h"

namespace srv {

std::string newTransferCode() {
  // Rejection sampling keeps every character equally likely.
  const std::size_t n = kTransferAlphabet.size();
  // For 25 characters this is 250: bytes 250 to 255 are drawn again, as they would otherwise make
  // the first six characters likelier.
  const unsigned limit = static_cast<unsigned>(256 / n * n);
  std::string bare;
  while (bare.size() < kTransferCodeLength) {
    std::string hex = randomHex(16);
    for (std::size_t i = 0; i + 1 < hex.size() && bare.size() < kTransferCodeLength; i += 2) {
      unsigned byte = static_cast<unsigned>(std::stoul(hex.substr(i, 2), nullptr, 16));
      if (byte < limit) bare += kTransferAlphabet[byte % n];
    }
  }
  return bare.substr(0, 5) + "-" + bare.substr(5);
}

std::optional<std::string> normalizeTransferCode(std::string_view typed) {
  if (typed.size() > 64) return std::nullopt;
  std::string bare;
  for (char c : typed) {
    if (c == ' ' || c == '-') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Look-alikes are not mapped: a typed O or 0 refuses the whole code.
    if (kTransferAlphabet.find(c) == std::string_view::npos) return std::nullopt;
    bare += c;
  }
  if (bare.size() != kTransferCodeLength) return std::nullopt;
  return bare;
}

std::string transferCodeHash(std::string_view key, std::string_view bareCode) {
  auto digest = Sha256::hmac(key, std::string("transfer:") + std::string(bareCode));
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (auto b : digest) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

}  // namespace srv
