// PlayerProfileCC: a compact, read-only summary of a player (name, account identifier, avatar
// index and URL, coins, wins) for handing a profile to another component or peer. Its JSON form
// uses these keys, in this order, compact:
//   {"_playerName":"Sam","_accountID":"A1","_avatarID":3,"_avatarURL":"u","_totalCoins":1000,
//    "_winCount":2}
// An absent string is written as "".
#pragma once

#include <string>
#include <utility>

#include "player/JSONHelper.h"

class PlayerProfileCC {
 public:
  PlayerProfileCC() = default;
  PlayerProfileCC(std::string playerName, std::string accountID, int avatarID, std::string avatarURL,
                  int totalCoins, int winCount)
      : playerName_(std::move(playerName)),
        accountID_(std::move(accountID)),
        avatarID_(avatarID),
        avatarURL_(std::move(avatarURL)),
        totalCoins_(totalCoins),
        winCount_(winCount) {}

  const std::string& playerName() const { return playerName_; }
  const std::string& accountID() const { return accountID_; }
  int avatarID() const { return avatarID_; }
  const std::string& avatarURL() const { return avatarURL_; }
  int totalCoins() const { return totalCoins_; }
  int winCount() const { return winCount_; }

  bool operator==(const PlayerProfileCC&) const = default;

  // The stored form keeps its historical member names as keys.
  friend void to_json(nlohmann::ordered_json& j, const PlayerProfileCC& p) {
    j = {{"_playerName", p.playerName_}, {"_accountID", p.accountID_}, {"_avatarID", p.avatarID_},
         {"_avatarURL", p.avatarURL_},   {"_totalCoins", p.totalCoins_}, {"_winCount", p.winCount_}};
  }
  friend void from_json(const nlohmann::ordered_json& j, PlayerProfileCC& p) {
    const PlayerProfileCC d;
    p.playerName_ = j.value("_playerName", d.playerName_);
    p.accountID_ = j.value("_accountID", d.accountID_);
    p.avatarID_ = j.value("_avatarID", d.avatarID_);
    p.avatarURL_ = j.value("_avatarURL", d.avatarURL_);
    p.totalCoins_ = j.value("_totalCoins", d.totalCoins_);
    p.winCount_ = j.value("_winCount", d.winCount_);
  }

 private:
  std::string playerName_;
  std::string accountID_;
  int avatarID_ = 0;
  std::string avatarURL_;
  int totalCoins_ = 0;
  int winCount_ = 0;
};
