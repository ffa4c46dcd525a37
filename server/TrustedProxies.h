// The proxies (load balancers) whose X-Forwarded-For header the server believes, as CIDR
// blocks. A request's client address is its peer's unless the peer is trusted; then it is the
// right-most forwarded address that is not itself a trusted proxy (addresses further left were
// written by the client and prove nothing).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "server/Result.h"

namespace srv {

class TrustedProxies {
 public:
  // Adds "ADDRESS/BITS" or a single address (IPv4 or IPv6).
  Status add(std::string_view cidr);
  bool empty() const { return blocks_.empty(); }
  bool trusts(std::string_view address) const;
  // The client's address for a request from `peer` carrying `forwardedFor` ("" when absent).
  std::string clientAddress(const std::string& peer, std::string_view forwardedFor) const;

 private:
  struct Block {
    std::array<unsigned char, 16> bytes{};  // IPv4 as IPv4-mapped IPv6
    int bits = 0;
  };
  std::vector<Block> blocks_;
};

// The network a client address belongs to, as one provider hands them out: its IPv4 /24 or its
// IPv6 /64 (the text itself when it is not an address).
std::string networkOf(std::string_view address);

}  // namespace srv
