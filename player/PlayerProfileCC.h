// PlayerProfileCC: a compact, read-only summary of a player (name, account identifier, avatar
// index and URL, coins, wins) for handing a profile to another component or peer. Its JSON form
// names the members exactly as the fields, in declaration order, compact:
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
      : _playerName(std::move(playerName)),
        _accountID(std::move(accountID)),
        _avatarID(avatarID),
        _avatarURL(std::move(avatarURL)),
        _totalCoins(totalCoins),
        _winCount(winCount) {}

  const std::string& playerName() const { return _playerName; }
  const std::string& accountID() const { return _accountID; }
  int avatarID() const { return _avatarID; }
  const std::string& avatarURL() const { return _avatarURL; }
  int totalCoins() const { return _totalCoins; }
  int winCount() const { return _winCount; }

  bool operator==(const PlayerProfileCC&) const = default;

  JSONHELPER_FIELDS_INTRUSIVE(PlayerProfileCC, _playerName, _accountID, _avatarID, _avatarURL,
                              _totalCoins, _winCount)

 private:
  std::string _playerName;
  std::string _accountID;
  int _avatarID = 0;
  std::string _avatarURL;
  int _totalCoins = 0;
  int _winCount = 0;
};
