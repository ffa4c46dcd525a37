// Transfer codes: what a player reads off one device and types on another to bring their
// account there. Ten characters from an alphabet without look-alikes (no 0/O, 1/I/L, 5/S, 8/B,
// 2/Z), shown in two groups of five: about 45 bits, single use, short-lived and throttled.
// Only a keyed hash of a code is stored, so a copy of the database does not hand out accounts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace srv {

inline constexpr std::string_view kTransferAlphabet = "34679ACDEFGHJKMNPQRTUVWXY";
inline constexpr std::size_t kTransferCodeLength = 10;

// A new random code in its shown form ("XXXXX-XXXXX").
std::string newTransferCode();
// The code as typed (any case, spaces and dashes anywhere) in its bare form, or empty when it
// cannot be a code at all.
std::optional<std::string> normalizeTransferCode(std::string_view typed);
// The stored hash of a bare code under the service's `key`.
std::string transferCodeHash(std::string_view key, std::string_view bareCode);

}  // namespace srv
