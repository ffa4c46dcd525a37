// Secrets: random session tickets and account identifiers, and the hash under which tickets
// and custom identifiers are stored (the clear text is never kept or logged).
#pragma once

#include <string>
#include <string_view>

namespace srv {

// `bytes` bytes from the operating system's secure random source, as lowercase hex.
std::string randomHex(std::size_t bytes);
// A new session ticket: 256 random bits, 64 hex characters.
std::string newSessionTicket();
// A new public account identifier: 64 random bits, 16 uppercase hex characters.
std::string newAccountId();
// SHA-256 of `text` as lowercase hex.
std::string sha256Hex(std::string_view text);
// True for text shaped like a ticket (64 lowercase hex characters).
bool looksLikeTicket(std::string_view text);

}  // namespace srv
