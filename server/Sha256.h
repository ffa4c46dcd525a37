// Sha256: the SHA-256 digest, our own so that builds without OpenSSL (the browser) hash tickets
// exactly as the service does. Feed bytes with update(), read the 32-byte digest once with
// finish(); a finished object is spent. Not thread-safe; cheap to make one per use.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace srv {

class Sha256 {
 public:
  using Digest = std::array<std::uint8_t, 32>;

  void update(std::string_view bytes);
  // REQUIRES: not called before on this object.
  Digest finish();

  static Digest of(std::string_view bytes) {
    Sha256 h;
    h.update(bytes);
    return h.finish();
  }
  // HMAC-SHA-256 of `message` under `key`.
  static Digest hmac(std::string_view key, std::string_view message);

 private:
  void block(const std::uint8_t* p);

  std::array<std::uint32_t, 8> state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t length_ = 0;  // bytes fed so far
};

}  // namespace srv
