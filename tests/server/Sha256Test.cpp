// Our SHA-256 against the published test vectors, and against OpenSSL on inputs whose lengths
// cross every padding boundary and arrive in uneven pieces.
#include "server/Sha256.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>

#include "server/Tickets.h"

namespace {

// Checks the hash, its keyed form and the ticket helpers built around them. Digests are compared
// as lowercase hex where the expected value is a literal, and as raw bytes where OpenSSL computes
// it at run time. The one-shot calls take the whole input at once, while the OpenSSL comparison
// feeds update() piece by piece before finish().
std::string hex(const srv::Sha256::Digest& d) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (auto b : d) {
    // High half first, so 0xba comes out as "ba", the order the literals use.
    out += digits[b >> 4];
    out += digits[b & 0xf];
  }
  return out;
}

TEST(Sha256, PublishedVectors) {
  struct Case {
    std::string input;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hex(srv::Sha256::of(c.input)), c.digest) << "input of " << c.input.size() << " bytes";
    EXPECT_EQ(srv::sha256Hex(c.input), c.digest);
  }
}

TEST(Sha256, MatchesOpenSslAcrossBlockBoundariesAndPieces) {
  // The fixed seed gives the same bytes on each run, so a failing length can be reproduced.
  std::mt19937 rng(7);
  // Padding adds at least nine bytes, a marker and a 64-bit length: 55 still fits one 64-byte
  // block, 56 needs a second, and 119 and 120 repeat that one block later.
  for (std::size_t n : {1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 127u, 128u, 129u, 1000u}) {
    std::string text(n, '\0');
    for (auto& ch : text) ch = static_cast<char>(rng());
    unsigned char want[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(text.data(), text.size(), want, &len, EVP_sha256(), nullptr);
    srv::Sha256 h;
    for (std::size_t at = 0; at < n;) {  // pieces of 1, 2, 3... bytes
      // From 0 the sizes cycle 1, 2, 4, so the piece at 127 straddles the block edge at 128 when n
      // allows it.
      std::size_t take = std::min<std::size_t>(n - at, 1 + at % 7);
      h.update(std::string_view(text).substr(at, take));
      at += take;
    }
    auto got = h.finish();
    // Stops here on a length mismatch, since the comparison below reads got.size() bytes from
    // want.
    ASSERT_EQ(len, got.size());
    EXPECT_TRUE(std::equal(got.begin(), got.end(), want)) << n << " bytes";
  }
}

TEST(Sha256, HmacMatchesPublishedVectors) {
  struct Case {
    std::string key, message;
    const char* mac;
  } cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
  };
  // The 131-byte key exceeds the 64-byte block, so HMAC must hash it first.
  for (const auto& c : cases) EXPECT_EQ(hex(srv::Sha256::hmac(c.key, c.message)), c.mac) << c.message;
}

TEST(Tickets, RandomHexHasTheLengthAskedAndVaries) {
  EXPECT_EQ(srv::randomHex(300).size(), 600u);  // more than one getentropy call
  EXPECT_NE(srv::newSessionTicket(), srv::newSessionTicket());
  EXPECT_TRUE(srv::looksLikeTicket(srv::newSessionTicket()));
}

}  // namespace
