/*
 * Parses, signs and verifies game deals, and does the UTC calendar arithmetic behind the daily
 * boards. Strict parsing comes first, since the signed message relies on fields that cannot
 * contain a newline; verification then signs the parsed deal again for the given account and
 * compares. Day text is converted to a count of days since 1970-01-01 and back, so neighbouring
 * days and midnights are plain integer steps. Daily seeds come from the same keyed hash as
 * signatures, so both depend on the one secret.
 */
#include "server/GameDeal.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <charconv>
#include <ctime>
#include <fstream>
#include <sstream>

namespace srv {
namespace {

constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;

// Empty text passes, so callers must check the length as well.
bool isLowerHex(std::string_view s) {
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::int64_t daysFromCivil(int y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day within the March-based year, from 0: 1 March gives 2 / 5 + 1 - 1 = 0, and 1 January gives
  // 1532 / 5 + 1 - 1 = 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year era has 146097 days, and 719468 moves the origin to 1970-01-01. For that date era
  // is 4 and doe is 135080, so 584388 + 135080 - 719468 = 0.
  return static_cast<std::int64_t>(era) * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::optional<std::int64_t> dayNumber(std::string_view day) {
  if (day.size() != 10 || day[4] != '-' || day[7] != '-') return std::nullopt;
  int y = 0, m = 0, d = 0;
  auto num = [&](std::size_t at, std::size_t len, int& out) {
    auto r = std::from_chars(day.data() + at, day.data() + at + len, out);
    return r.ec == std::errc() && r.ptr == day.data() + at + len;
  };
  // Digits are checked first because from_chars into an int would accept a minus sign, as in
  // "-123-01-01".
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (day[i] < '0' || day[i] > '9') return std::nullopt;
  if (!num(0, 4, y) || !num(5, 2, m) || !num(8, 2, d)) return std::nullopt;
  if (m < 1 || m > 12 || d < 1) return std::nullopt;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // 2024-02-29 passes because the leap year raises the limit to 29; 2023-02-29 and 1900-02-29 do
  // not.
  if (d > kDays[m - 1] + (m == 2 && leap ? 1 : 0)) return std::nullopt;
  return daysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
}

std::string dayText(std::int64_t dayNo) {
  std::time_t seconds = static_cast<std::time_t>(dayNo * 86400);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}

// Rounds down where C++ division rounds towards zero: -1 ms belongs to day -1 (1969-12-31), not
// day 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

nlohmann::json GameDeal::toJson(bool withSignature) const {
  // The seed travels as text because JSON readers that keep numbers as doubles lose digits above
  // 2^53.
  nlohmann::json j{{"gameId", gameId}, {"board", board},     {"seed", std::to_string(seed)},
                   {"issuedAt", issuedAt}, {"expiresAt", expiresAt}, {"daily", daily}};
  if (withSignature) j["signature"] = signature;
  return j;
}

Result<GameDeal> GameDeal::fromJson(const nlohmann::json& j) {
  if (!j.is_object()) return Error::field("deal", "deal must be an object");
  auto text = [&](const char* name, std::string& out) -> bool {
    auto it = j.find(name);
    if (it == j.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
  };
  auto integer = [&](const char* name, std::int64_t& out) -> bool {
    auto it = j.find(name);
    if (it == j.end() || !it->is_number_integer()) return false;
    out = it->get<std::int64_t>();
    return out >= 0;
  };
  GameDeal d;
  std::string seed;
  if (!text("gameId", d.gameId) || d.gameId.size() != 32 || !isLowerHex(d.gameId))
    return Error::field("deal.gameId", "deal.gameId must be 32 lowercase hex characters");
  if (!text("board", d.board) || !isBoardName(d.board))
    return Error::field("deal.board", "deal.board must be Easy, Normal or Hard");
  // 20 digits are the length of 2^64 - 1. Leading zeros are refused so that a seed has one
  // spelling: "0" passes, "007" does not.
  if (!text("seed", seed) || seed.empty() || seed.size() > 20 || (seed.size() > 1 && seed[0] == '0'))
    return Error::field("deal.seed", "deal.seed must be a decimal number");
  // from_chars reports a value that overflows 64 bits and stops at the first non-digit, so both
  // the error and the end position must be checked: "12a" stops early.
  auto r = std::from_chars(seed.data(), seed.data() + seed.size(), d.seed);
  if (r.ec != std::errc() || r.ptr != seed.data() + seed.size())
    return Error::field("deal.seed", "deal.seed must be a decimal number below 2^64");
  if (!integer("issuedAt", d.issuedAt)) return Error::field("deal.issuedAt", "deal.issuedAt must be unix seconds");
  if (!integer("expiresAt", d.expiresAt)) return Error::field("deal.expiresAt", "deal.expiresAt must be unix seconds");
  if (!text("daily", d.daily) || (!d.daily.empty() && !isUtcDay(d.daily)))
    return Error::field("deal.daily", "deal.daily must be \"\" or a day YYYY-MM-DD");
  if (!text("signature", d.signature) || d.signature.size() != 64 || !isLowerHex(d.signature))
    return Error::field("deal.signature", "deal.signature must be 64 lowercase hex characters");
  return d;
}

bool isBoardName(std::string_view board) { return board == "Easy" || board == "Normal" || board == "Hard"; }

// Any name other than Easy and Hard, even an unknown one, yields "HighScore", so the board must be
// validated beforehand.
std::string highScoreStatistic(std::string_view board) {
  if (board == "Easy") return "HighScoreEasy";
  if (board == "Hard") return "HighScoreHard";
  return "HighScore";
}

std::string utcDay(std::int64_t ms) { return dayText(floorDiv(ms, kDayMs)); }

// Strictly later than `ms`: midnight itself gives the following one, so 0 becomes 86400000.
std::int64_t nextUtcMidnightMs(std::int64_t ms) { return (floorDiv(ms, kDayMs) + 1) * kDayMs; }

bool isUtcDay(std::string_view day) { return dayNumber(day).has_value(); }

// Going through day numbers handles month ends: 2024-03-01 gives 2024-02-29. Text that is not a
// day counts as day 0 and yields 1969-12-31.
std::string previousUtcDay(std::string_view day) { return dayText(dayNumber(day).value_or(0) - 1); }

std::string dailyStatistic(std::string_view board, std::string_view day) {
  return "Daily" + std::string(board) + "-" + std::string(day);
}

bool isDailyStatistic(std::string_view name) {
  if (!name.starts_with("Daily")) return false;
  // Board names hold no dash, so the first one ends the board: in "DailyHard-2024-03-01" it is at
  // index 9, leaving "Hard" from index 5 and the date after it.
  auto dash = name.find('-');
  if (dash == std::string_view::npos) return false;
  return isBoardName(name.substr(5, dash - 5)) && isUtcDay(name.substr(dash + 1));
}

GameSigner::GameSigner(std::string secret) : secret_(std::move(secret)) {}

std::string GameSigner::mac(std::string_view message) const {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(EVP_sha256(), secret_.data(), static_cast<int>(secret_.size()),
       reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &len);
  static constexpr char kDigits[] = "0123456789abcdef";
  // Two hex digits per byte: the 32-byte SHA-256 digest becomes the 64 characters that fromJson
  // demands of a signature.
  std::string out(len * 2, '0');
  for (unsigned i = 0; i < len; ++i) {
    out[2 * i] = kDigits[digest[i] >> 4];
    out[2 * i + 1] = kDigits[digest[i] & 0xf];
  }
  return out;
}

std::string GameSigner::sign(const GameDeal& d, std::string_view accountId) const {
  // One field per line: no field can hold a newline (each is checked), so no two deals share a message.
  std::string message = "game-v1\n" + d.gameId + "\n" + d.board + "\n" + std::to_string(d.seed) + "\n" +
                        std::to_string(d.issuedAt) + "\n" + std::to_string(d.expiresAt) + "\n" + d.daily + "\n" +
                        std::string(accountId);
  return mac(message);
}

bool GameSigner::verify(const GameDeal& deal, std::string_view accountId) const {
  const std::string expected = sign(deal, accountId);
  // The lengths must match before CRYPTO_memcmp runs, as it reads expected.size() bytes from both
  // sides.
  return deal.signature.size() == expected.size() &&
         CRYPTO_memcmp(deal.signature.data(), expected.data(), expected.size()) == 0;
}

std::uint64_t GameSigner::dailySeed(std::string_view board, std::string_view day) const {
  // The prefix differs from the "game-v1" of signatures, so a daily seed and a signature never
  // come from the same message.
  const std::string m = mac("daily-v1\n" + std::string(board) + "\n" + std::string(day));
  std::uint64_t seed = 0;
  // The first 16 hex digits are 64 bits, exactly what the seed can hold.
  std::from_chars(m.data(), m.data() + 16, seed, 16);
  return seed;
}

Result<std::string> readGameSecretFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error::of(ErrorCode::InvalidParams, "cannot read the game secret file " + path);
  std::ostringstream text;
  text << in.rdbuf();
  std::string secret = text.str();
  // Trimmed before the length test, so 31 characters and a newline are too short. Leading white
  // space stays part of the secret.
  while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r' || secret.back() == ' ' ||
                             secret.back() == '\t'))
    secret.pop_back();
  if (secret.size() < 32)
    return Error::of(ErrorCode::InvalidParams, "the game secret file " + path + " must hold at least 32 bytes");
  return secret;
}

}  // namespace srv
