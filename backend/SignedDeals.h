// SignedDeals: the signed deals this device holds for play, per board: those fetched ahead (one
// at a time, with game/start) and the offline batch of the last login. They are signed for one
// account, kept in a file between runs (so a run that cannot log in still deals signed games)
// and dropped when another account logs in. Expired deals are never handed out. Main thread
// only.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backend/client/BackendRecords.h"
#include "core/GameEnums.h"

class SignedDeals {
 public:
  // The file the deals are kept in ("" keeps them for this run only); loads what it holds.
  void setStore(std::string path);
  // The account logging in: deals kept for another account are dropped (they are signed for it).
  void belongTo(const std::string& accountId);

  // The next unexpired deal fetched ahead for `board`, or none.
  std::optional<backend::GameDealRecord> takeAhead(Difficulty board, std::int64_t nowSeconds);
  // The next unexpired deal of the batch for `board`, or none.
  std::optional<backend::GameDealRecord> takeBatch(Difficulty board, std::int64_t nowSeconds);
  bool hasAhead(Difficulty board) const;
  void addAhead(Difficulty board, backend::GameDealRecord deal);
  void setBatch(Difficulty board, std::vector<backend::GameDealRecord> deals);
  // Deals held for `board`, ahead and batch.
  int count(Difficulty board) const;

  // Writes the file (replaced whole, through a temporary, so a crash leaves the old one).
  void save() const;

 private:
  using Held = std::map<Difficulty, std::vector<backend::GameDealRecord>>;

  std::string store_, account_;
  Held ahead_, batch_;
};
