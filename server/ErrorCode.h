// Error codes of the game-backend service, shared by the server and the client library.
//
// The first block keeps the numbers the game's backend manager switches on; the rest are the
// service's own. Each code maps to one HTTP status so both transports report the same pair.
#pragma once

#include <string_view>

namespace srv {

enum class ErrorCode : int {
  Success = 0,
  UnknownError = 1,
  // Codes the game relies on.
  InvalidParams = 1000,
  AccountNotFound = 1001,
  AccountBanned = 1002,
  InvalidUsernameOrPassword = 1003,
  InvalidUsername = 1007,
  ServiceUnavailable = 1123,
  // The service's own.
  NotAuthenticated = 1201,
  SessionExpired = 1202,
  InsufficientFunds = 1210,
  UnknownCurrency = 1211,
  UnknownStatistic = 1212,
  InvalidDisplayName = 1213,
  FriendAlreadyAdded = 1220,
  CannotAddSelfAsFriend = 1221,
  FriendNotFound = 1222,
  RequestTooLarge = 1230,
  TooManyRequests = 1231,
  UserDataQuotaExceeded = 1232,  // the player's user data would pass its byte quota
  StorageBusy = 1240,
  DiskSpaceLow = 1241,           // the server's disk is nearly full: nothing new is stored for now
  InternalError = 1250,
  UnknownOperation = 1260,
  // Verified games: each refusal names what was wrong with the submitted game.
  GameInvalid = 1300,     // not a deal this server signed (tampered seed, fields or signature)
  GameNotYours = 1301,    // issued to another player
  GameUsed = 1302,        // already submitted with another log
  GameExpired = 1303,     // submitted after its validity
  GameIllegal = 1304,     // the log cannot happen (details name the fault)
  GameMismatch = 1305,    // a posted value differs from the server's replay
  GameRequired = 1306,    // a statistic only a verified game may write
  GameNotFound = 1307,    // no such game (replays)
  RewardRefused = 1310,   // a coin change the server cannot check
  // Moving an account to another device.
  TransferCodeRefused = 1320,  // no such transfer code, or it was used or has expired
  DeviceHasAccount = 1321,     // the device that enters a code already has an account

  ItemUnknown = 1400,     // the shop sells no such item
  ItemOwned = 1401,       // the player owns the item already (bought under another key)
};

std::string_view errorCodeName(ErrorCode code);
// The HTTP status the server answers with for `code`.
int httpStatusFor(ErrorCode code);

}  // namespace srv
