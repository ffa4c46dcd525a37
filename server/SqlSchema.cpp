#include "server/SqlSchema.h"

namespace srv {

const std::vector<Migration>& schemaMigrations() {
  static const std::vector<Migration> migrations = {
      {1, R"SQL(
CREATE TABLE accounts (
  id {KEY},
  account_id TEXT NOT NULL UNIQUE,
  custom_hash TEXT NOT NULL UNIQUE,
  display_name TEXT NOT NULL DEFAULT '',
  avatar_url TEXT NOT NULL DEFAULT '',
  created_ms BIGINT NOT NULL,
  last_login_ms BIGINT NOT NULL,
  banned INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE sessions (
  ticket_hash TEXT PRIMARY KEY,
  account BIGINT NOT NULL REFERENCES accounts(id),
  expires_ms BIGINT NOT NULL
);
CREATE INDEX sessions_by_expiry ON sessions(expires_ms);
CREATE TABLE currency_defs (
  code TEXT PRIMARY KEY,
  starting_balance BIGINT NOT NULL
);
CREATE TABLE balances (
  account BIGINT NOT NULL REFERENCES accounts(id),
  code TEXT NOT NULL,
  balance BIGINT NOT NULL CHECK (balance >= 0 AND balance <= 2147483647),
  PRIMARY KEY (account, code)
);
CREATE TABLE user_data (
  account BIGINT NOT NULL REFERENCES accounts(id),
  data_key TEXT NOT NULL,
  value TEXT NOT NULL,
  is_public INTEGER NOT NULL,
  updated_ms BIGINT NOT NULL,
  PRIMARY KEY (account, data_key)
);
CREATE TABLE statistic_defs (
  name TEXT PRIMARY KEY,
  aggregation TEXT NOT NULL
);
CREATE TABLE statistics (
  account BIGINT NOT NULL REFERENCES accounts(id),
  name TEXT NOT NULL,
  value BIGINT NOT NULL,
  version BIGINT NOT NULL,
  change_seq BIGINT NOT NULL,
  PRIMARY KEY (account, name)
);
CREATE INDEX statistics_by_change ON statistics(change_seq);
CREATE TABLE stat_clock (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  seq BIGINT NOT NULL
);
INSERT INTO stat_clock (id, seq) VALUES (1, 0);
CREATE TABLE friends (
  account BIGINT NOT NULL REFERENCES accounts(id),
  friend BIGINT NOT NULL REFERENCES accounts(id),
  added_ms BIGINT NOT NULL,
  PRIMARY KEY (account, friend)
);
CREATE TABLE title_data (
  data_key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE news (
  id {KEY},
  title TEXT NOT NULL,
  body TEXT NOT NULL,
  created_ms BIGINT NOT NULL
);
CREATE TABLE events (
  id {KEY},
  account BIGINT,
  name TEXT NOT NULL,
  body TEXT NOT NULL,
  created_ms BIGINT NOT NULL
);
)SQL"},
      // Change numbers that writers take without queueing on stat_clock (where the dialect has them).
      {2, "{ARRIVAL_SEQUENCE}"},
      // Currency changes' idempotency keys (one answer per key and account); events by player.
      {3, R"SQL(
CREATE TABLE currency_requests (
  account BIGINT NOT NULL REFERENCES accounts(id),
  request_key TEXT NOT NULL,
  code TEXT NOT NULL,
  delta BIGINT NOT NULL,
  balance BIGINT NOT NULL,
  created_ms BIGINT NOT NULL,
  PRIMARY KEY (account, request_key)
);
CREATE INDEX currency_requests_by_age ON currency_requests(created_ms);
CREATE INDEX events_by_account ON events(account, created_ms);
)SQL"},
      // Bans that ended sessions, so that every instance drops the sessions it trusts.
      {5, R"SQL(
CREATE TABLE session_revocations (
  id {KEY},
  account BIGINT NOT NULL REFERENCES accounts(id),
  at_ms BIGINT NOT NULL
);
)SQL"},
      // A random name for this database, made once, so that a shared rank store can tell which
      // database it was filled from.
      {6, R"SQL(
CREATE TABLE storage_identity (
  id TEXT NOT NULL
);
)SQL"},
      // Verified games: each game handed out, refused submissions, each player's best games, the
      // XP only games raise, rewards paid once, and the secret games are signed with.
      {7, R"SQL(
CREATE TABLE games (
  game_id TEXT PRIMARY KEY,
  account BIGINT NOT NULL REFERENCES accounts(id),
  board TEXT NOT NULL,
  seed TEXT NOT NULL,
  daily TEXT NOT NULL,
  batch INTEGER NOT NULL,
  issued_ms BIGINT NOT NULL,
  expires_ms BIGINT NOT NULL,
  used_ms BIGINT,
  practice INTEGER NOT NULL DEFAULT 0,
  score BIGINT NOT NULL DEFAULT 0,
  log TEXT NOT NULL DEFAULT '',
  result TEXT NOT NULL DEFAULT ''
);
CREATE INDEX games_by_account ON games(account, board, issued_ms);
CREATE TABLE game_refusals (
  id {KEY},
  account BIGINT NOT NULL REFERENCES accounts(id),
  game_id TEXT NOT NULL,
  reason TEXT NOT NULL,
  detail TEXT NOT NULL,
  body TEXT NOT NULL,
  created_ms BIGINT NOT NULL
);
CREATE INDEX game_refusals_by_account ON game_refusals(account, created_ms);
CREATE TABLE best_games (
  account BIGINT NOT NULL REFERENCES accounts(id),
  board TEXT NOT NULL,
  daily TEXT NOT NULL,
  game_id TEXT NOT NULL REFERENCES games(game_id),
  score BIGINT NOT NULL,
  PRIMARY KEY (account, board, daily)
);
CREATE TABLE account_xp (
  account BIGINT PRIMARY KEY REFERENCES accounts(id),
  xp BIGINT NOT NULL
);
CREATE TABLE rewards_paid (
  account BIGINT NOT NULL REFERENCES accounts(id),
  reason TEXT NOT NULL,
  amount BIGINT NOT NULL,
  paid_ms BIGINT NOT NULL,
  PRIMARY KEY (account, reason)
);
CREATE TABLE server_secrets (
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
)SQL"},
      // Each player's counters of play, which the achievements of play read.
      {8, R"SQL(
CREATE TABLE play_progress (
  account BIGINT PRIMARY KEY REFERENCES accounts(id),
  wins BIGINT NOT NULL DEFAULT 0,
  perfect_wins BIGINT NOT NULL DEFAULT 0,
  close_wins BIGINT NOT NULL DEFAULT 0,
  hard_wins BIGINT NOT NULL DEFAULT 0,
  pairs BIGINT NOT NULL DEFAULT 0,
  daily_run BIGINT NOT NULL DEFAULT 0,
  daily_best BIGINT NOT NULL DEFAULT 0,
  daily_last TEXT NOT NULL DEFAULT ''
);
)SQL"},
      // Codes that move an account to another device: single use, kept only as a keyed hash.
      {9, R"SQL(
CREATE TABLE transfer_codes (
  code_hash TEXT PRIMARY KEY,
  account BIGINT NOT NULL REFERENCES accounts(id),
  created_ms BIGINT NOT NULL,
  expires_ms BIGINT NOT NULL
);
CREATE INDEX transfer_codes_by_account ON transfer_codes(account);
)SQL"},
      // The achievements of play already paid, kept with the counters so that a game reads both
      // in the one statement it advances them with.
      {10, "ALTER TABLE play_progress ADD COLUMN paid TEXT NOT NULL DEFAULT ''"},
      // Items bought in the shop (card themes, card backs), one row per item a player owns; the
      // purchase's idempotency key answers a repeated request.
      {11, R"SQL(
CREATE TABLE shop_inventory (
  account BIGINT NOT NULL REFERENCES accounts(id),
  item_id TEXT NOT NULL,
  price BIGINT NOT NULL,
  request_key TEXT NOT NULL,
  acquired_ms BIGINT NOT NULL,
  PRIMARY KEY (account, item_id)
);
CREATE INDEX shop_inventory_by_key ON shop_inventory(account, request_key);
)SQL"},
      // A submitted game in a row of its own, written once with its claim: what it scored, its move
      // log and its replayed result. A handed-out game's row is then never written again (claiming
      // a game used to move its row, grown by the log, and write both its indexes again). The
      // account is there for the player's records.
      {12, R"SQL(
CREATE TABLE played_games (
  game_id TEXT PRIMARY KEY,
  account BIGINT NOT NULL,
  used_ms BIGINT NOT NULL,
  practice INTEGER NOT NULL,
  score BIGINT NOT NULL,
  log TEXT NOT NULL,
  result TEXT NOT NULL
);
INSERT INTO played_games (game_id, account, used_ms, practice, score, log, result)
  SELECT game_id, account, used_ms, practice, score, log, result FROM games WHERE used_ms IS NOT NULL;
ALTER TABLE games DROP COLUMN used_ms;
ALTER TABLE games DROP COLUMN practice;
ALTER TABLE games DROP COLUMN score;
ALTER TABLE games DROP COLUMN log;
ALTER TABLE games DROP COLUMN result;
)SQL"},
  };
  return migrations;
}

}  // namespace srv
