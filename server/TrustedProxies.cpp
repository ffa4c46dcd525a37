/*
 * Works out which address a request came from when it may have passed through proxies. add()
 * parses CIDR blocks into a list, trusts() matches an address against it, and clientAddress() uses
 * trusts() to walk the forwarded chain back from the peer. Addresses are compared as 16 bytes,
 * IPv4 in its mapped IPv6 form, so one comparison serves both families. networkOf shares the
 * parsing but not the list.
 */
#include "server/TrustedProxies.h"

#include <boost/asio/ip/address.hpp>

#include <charconv>

namespace srv {
namespace {

bool toBytes(std::string_view text, std::array<unsigned char, 16>& out, bool& v4) {
  boost::system::error_code ec;
  auto address = boost::asio::ip::make_address(std::string(text), ec);
  if (ec) return false;
  v4 = address.is_v4();
  if (v4) {
    out = boost::asio::ip::make_address_v6(boost::asio::ip::v4_mapped, address.to_v4()).to_bytes();
  } else {
    auto v6 = address.to_v6();
    // IPv4 written in mapped IPv6 form counts as IPv4, so its prefix runs to 32 and networkOf
    // gives it the same text as the plain form.
    if (v6.is_v4_mapped()) v4 = true;
    out = v6.to_bytes();
  }
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

Status TrustedProxies::add(std::string_view cidr) {
  auto slash = cidr.find('/');
  std::string_view address = cidr.substr(0, slash);
  Block block;
  bool v4 = false;
  if (!toBytes(address, block.bytes, v4)) return Error::of(ErrorCode::InvalidParams, "not an address: " + std::string(cidr));
  int maxBits = v4 ? 32 : 128;
  int bits = maxBits;
  if (slash != std::string_view::npos) {
    std::string_view b = cidr.substr(slash + 1);
    auto [end, ec] = std::from_chars(b.data(), b.data() + b.size(), bits);
    if (ec != std::errc() || end != b.data() + b.size() || b.empty() || bits < 0 || bits > maxBits)
      return Error::of(ErrorCode::InvalidParams, "not a prefix length: " + std::string(cidr));
  }
  // The 96 bits ahead of a mapped IPv4 address become part of the prefix: /20 is stored as 116.
  block.bits = v4 ? bits + 96 : bits;
  // The list has no lock, so add() must not run while other threads look addresses up.
  blocks_.push_back(block);
  return okStatus();
}

bool TrustedProxies::trusts(std::string_view address) const {
  std::array<unsigned char, 16> bytes{};
  bool v4 = false;
  if (blocks_.empty() || !toBytes(trim(address), bytes, v4)) return false;
  for (const auto& b : blocks_) {
    // For 116 bits, 14 whole bytes must be equal and the top 4 bits of the next are compared under
    // mask 0xF0. For 128 bits rest is 0, and testing it keeps bytes[16] from being read.
    int full = b.bits / 8, rest = b.bits % 8;
    bool match = std::equal(bytes.begin(), bytes.begin() + full, b.bytes.begin());
    if (match && rest > 0) {
      unsigned char mask = static_cast<unsigned char>(0xFF << (8 - rest));
      match = (bytes[full] & mask) == (b.bytes[full] & mask);
    }
    if (match) return true;
  }
  return false;
}

std::string TrustedProxies::clientAddress(const std::string& peer, std::string_view forwardedFor) const {
  if (forwardedFor.empty() || !trusts(peer)) return peer;
  std::string_view rest = forwardedFor;
  while (!rest.empty()) {
    auto comma = rest.rfind(',');
    std::string_view hop = trim(comma == std::string_view::npos ? rest : rest.substr(comma + 1));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(0, comma);
    std::array<unsigned char, 16> bytes{};
    bool v4 = false;
    if (!toBytes(hop, bytes, v4)) return peer;  // garbage in the chain: trust nothing past it
    if (!trusts(hop)) return std::string(hop);
  }
  return peer;
}

std::string networkOf(std::string_view address) {
  std::array<unsigned char, 16> bytes{};
  bool v4 = false;
  if (!toBytes(address, bytes, v4)) return std::string(address);
  // The family prefix keeps the 6 hex digits of an IPv4 network apart from the 16 of an IPv6 one.
  std::string out = v4 ? "v4:" : "v6:";
  const int from = v4 ? 12 : 0, count = v4 ? 3 : 8;  // /24 or /64
  for (int i = from; i < from + count; ++i) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 15];
  }
  return out;
}

}  // namespace srv
