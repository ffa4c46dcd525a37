// A game the server hands out: which board, the seed its deal comes from, when it was issued and
// until when it may be submitted, and the UTC day of the shared daily deal it is ("" when none).
// The signature binds those fields and the player's account identifier under the server's game
// secret, so a client cannot change the seed, lengthen its validity or pass the game on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "server/Result.h"

namespace srv {

struct GameDeal {
  std::string gameId;       // 32 lowercase hex characters
  std::string board;        // "Easy", "Normal" or "Hard"
  std::uint64_t seed = 0;
  std::int64_t issuedAt = 0;   // unix seconds
  std::int64_t expiresAt = 0;  // unix seconds
  std::string daily;           // "" or "YYYY-MM-DD"
  std::string signature;       // lowercase hex HMAC-SHA256

  // {"gameId","board","seed" (decimal text),"issuedAt","expiresAt","daily"} and, when asked,
  // "signature".
  nlohmann::json toJson(bool withSignature = true) const;
  // Refuses (InvalidParams naming the field) anything not shaped like a deal.
  static Result<GameDeal> fromJson(const nlohmann::json& j);
};

// True for "Easy", "Normal" and "Hard".
bool isBoardName(std::string_view board);
// The board's own high-score statistic: "HighScoreEasy", "HighScore", "HighScoreHard".
std::string highScoreStatistic(std::string_view board);
// "YYYY-MM-DD" of the UTC day holding `ms` (ms since the epoch).
std::string utcDay(std::int64_t ms);
// ms since the epoch of the next 00:00 UTC after `ms`.
std::int64_t nextUtcMidnightMs(std::int64_t ms);
// True for a well-formed date "YYYY-MM-DD" (a real calendar day).
bool isUtcDay(std::string_view day);
// The day before `day` (REQUIRES: isUtcDay(day)).
std::string previousUtcDay(std::string_view day);
// The statistic of a daily board: "Daily<Board>-YYYY-MM-DD".
std::string dailyStatistic(std::string_view board, std::string_view day);
// True for a daily board's statistic name.
bool isDailyStatistic(std::string_view name);

// Signs and checks deals with the game secret. Thread-safe (immutable).
class GameSigner {
 public:
  // REQUIRES: `secret` is at least 32 bytes.
  explicit GameSigner(std::string secret);
  std::string sign(const GameDeal& deal, std::string_view accountId) const;
  // In constant time with respect to the signature's content.
  bool verify(const GameDeal& deal, std::string_view accountId) const;
  // The seed every player gets for `board`'s deal of `day`: from the secret, so nobody can tell
  // a day's deal before the server hands it out.
  std::uint64_t dailySeed(std::string_view board, std::string_view day) const;

 private:
  std::string mac(std::string_view message) const;
  std::string secret_;
};

// The game secret kept in a file: its contents, at least 32 bytes (trailing whitespace dropped).
Result<std::string> readGameSecretFile(const std::string& path);

}  // namespace srv
